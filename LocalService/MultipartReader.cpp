/*
 * Splits a multipart/form-data body on the delimiter made from the Content-Type's boundary. From
 * each part's headers it reads the Content-Disposition name and filename and the Content-Type.
 * parseHeaderValue serves both the request's Content-Type and each part's Content-Disposition. Any
 * structural fault returns nothing, with a message set through failed.
 */
#include "MultipartReader.h"

#include <QHash>

namespace {

// "value; name=token; name="quoted \" text"": the first value, then the parameters by
// lower-cased name.
struct HeaderValue {
    QByteArray value;
    QHash<QByteArray, QByteArray> parameters;
};

// Walks i from one ';' to the next. For example, 'form-data; name="a\"b"; filename=x.jpg' gives
// the value "form-data", the name a"b and the filename x.jpg. A repeated parameter name replaces
// the earlier value.
HeaderValue parseHeaderValue(const QByteArray &text) {
    HeaderValue result;
    qsizetype i = text.indexOf(';');
    result.value = (i < 0 ? text : text.left(i)).trimmed();
    while (i >= 0 && i < text.size()) {
        ++i; // past ';'
        while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
        const qsizetype equals = text.indexOf('=', i);
        // When no '=' follows, the scan stops and the parameters found so far are kept.
        if (equals < 0)
            break;
        const QByteArray name = text.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        QByteArray value;
        if (i < text.size() && text.at(i) == '"') {
            for (++i; i < text.size() && text.at(i) != '"'; ++i) {
                // A backslash keeps the next character literally; a backslash as the last
                // character is kept itself, and an unclosed quote takes the rest of the text.
                if (text.at(i) == '\\' && i + 1 < text.size())
                    ++i;
                value += text.at(i);
            }
            // Text between the closing quote and the next ';' is dropped.
            i = text.indexOf(';', i);
        } else {
            const qsizetype end = text.indexOf(';', i);
            value = (end < 0 ? text.mid(i) : text.mid(i, end - i)).trimmed();
            i = end;
        }
        result.parameters.insert(name, value);
    }
    return result;
}

std::optional<QList<MultipartPart>> failed(QString *error, const QString &message) {
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

QByteArray MultipartReader::boundaryOf(const QByteArray &contentType) {
    const HeaderValue header = parseHeaderValue(contentType);
    // The media type is compared case-insensitively; the boundary keeps its case.
    if (header.value.toLower() != "multipart/form-data")
        return {};
    return header.parameters.value("boundary");
}

std::optional<QList<MultipartPart>> MultipartReader::read(const QByteArray &contentType,
                                                          const QByteArray &body, QString *error) {
    const QByteArray boundary = boundaryOf(contentType);
    // A boundary longer than 70 characters is refused like a missing one.
    if (boundary.isEmpty() || boundary.size() > 70)
        return failed(error, QStringLiteral("the body is not multipart/form-data"));
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;

    QList<MultipartPart> parts;
    // The first delimiter may open the body without a CRLF; otherwise any preamble before the
    // first CRLF delimiter is skipped. With boundary "xyz", a body starting "--xyz" starts at 0.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf(nextDelimiter);
    if (at < 0)
        return failed(error, QStringLiteral("the body holds no part"));
    // at moves just past the delimiter, for example to 5 for "--xyz" at 0.
    at = at == 0 ? delimiter.size() : at + nextDelimiter.size();
    for (;;) {
        // "--" right after a delimiter marks the closing one, and anything after it is ignored. A
        // body that ends without it fails at the line-break check below.
        if (body.mid(at, 2) == "--")
            return parts;
        // Transport padding may follow a delimiter before its line break.
        while (at < body.size() && (body.at(at) == ' ' || body.at(at) == '\t'))
            ++at;
        if (body.mid(at, 2) != "\r\n")
            return failed(error, QStringLiteral("a part delimiter is not followed by a line"));
        at += 2;

        // A part with no headers has its blank line at once; headersEnd then equals at, and its
        // data starts 2 bytes later.
        const qsizetype headersEnd = body.mid(at, 2) == "\r\n" ? at : body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return failed(error, QStringLiteral("a part's headers do not end"));
        const qsizetype dataStart = headersEnd == at ? at + 2 : headersEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter and is left out of the data.
        const qsizetype dataEnd = body.indexOf(nextDelimiter, dataStart);
        if (dataEnd < 0)
            return failed(error, QStringLiteral("a part does not end"));

        MultipartPart part;
        const QByteArray headers = body.mid(at, headersEnd - at);
        // Lines are split on '\n' only, and trimmed() removes the '\r'. Lines with nothing before
        // the colon are skipped, and a later header of the same name overwrites an earlier one.
        for (const QByteArray &line : headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                const HeaderValue disposition = parseHeaderValue(value);
                part.name = QString::fromUtf8(disposition.parameters.value("name"));
                part.fileName = QString::fromUtf8(disposition.parameters.value("filename"));
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.append(part);
        // Continues right after the delimiter, where either "--" or the next part's line break
        // must follow.
        at = dataEnd + nextDelimiter.size();
    }
}
