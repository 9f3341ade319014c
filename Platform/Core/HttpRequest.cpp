/*
 * Keeps a request's headers as an ordered list whose names compare without regard to case;
 * setHeader() leaves at most one entry per name.
 */
#include "HttpRequest.h"

namespace platform {

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    // Drops every earlier entry of the name, so the new value is appended last.
    headers.removeIf(
        [&](const Header &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const {
    for (const Header &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

} // namespace platform
