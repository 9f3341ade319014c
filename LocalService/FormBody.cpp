/*
 * Parses form bodies. parse splits on '&', then splits each pair at its first '=' and decodes both
 * sides with decode. The first value of a repeated name is kept. value looks names up in their
 * decoded form.
 */
#include "FormBody.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

FormBody FormBody::parse(const QByteArray &body) {
    FormBody form;
    for (const QByteArray &pair : body.split('&')) {
        // Empty pieces, as in "a=1&&b=2" or a trailing '&', are skipped.
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = decode(equals < 0 ? pair : pair.left(equals));
        // A name without '=' is stored with an empty value, so contains still finds it.
        const QByteArray value = equals < 0 ? QByteArray() : decode(pair.mid(equals + 1));
        if (!form.m_values.contains(name))
            form.m_values.insert(name, value);
    }
    return form;
}

QByteArray FormBody::decode(const QByteArray &text) {
    QByteArray decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 &&
                   hexValue(text.at(i + 2)) >= 0) {
            decoded += char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2)));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::optional<QByteArray> FormBody::value(const QByteArray &name) const {
    const auto found = m_values.constFind(name);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}
