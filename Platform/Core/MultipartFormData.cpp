/*
 * Builds the body and headers of a multipart/form-data POST. setField and addFileData collect
 * parts in m_fields and m_files. request() first checks the address with requestUrl, then draws
 * random boundaries until one appears in none of the collected names, values or file data, and
 * joins the parts with body(). Each call to request() draws a new boundary, so two requests from
 * the same object carry the same parts under different boundaries.
 */
#include "MultipartFormData.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace platform {

namespace {

// A name goes into a quoted header parameter: a quote or a line break there would end the
// parameter or the header, so they are percent-escaped as browsers do.
QByteArray quotedName(const QString &name) {
    // Example: the characters a, quote, b come out as "a%22b" with the surrounding quotes, and a
    // line break becomes %0A, so no name can start a new header line.
    QByteArray text = name.toUtf8();
    text.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + text + '"';
}

QByteArray newBoundary() {
    // Sixteen random bytes from the system generator become 32 hex digits after a fixed prefix, so
    // the boundary holds only letters and digits and needs no quoting in Content-Type.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray random(reinterpret_cast<const char *>(words), sizeof words);
    return "KelvoFormBoundary" + random.toHex();
}

} // namespace

MultipartFormData::MultipartFormData(const QUrl &baseUrl, const QString &path)
    : m_baseUrl(baseUrl), m_path(path) {}

void MultipartFormData::setField(const QString &name, const QString &value) {
    // Names match exactly, so "Name" and "name" are two separate fields.
    for (Field &field : m_fields) {
        if (field.name == name) {
            field.value = value;
            return;
        }
    }
    m_fields.append({name, value});
}

bool MultipartFormData::addFile(const QString &name, const QString &filePath, QString *error) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll can stop short on a read error, so the device's error state is checked after it
    // instead of trusting the returned bytes.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return false;
    }
    return addFileData(name, data, QFileInfo(filePath).fileName(), QString(), error);
}

bool MultipartFormData::addFileData(const QString &name, const QByteArray &data,
                                    const QString &fileName, const QString &mimeType,
                                    QString *error) {
    // A token, "/", a token: nothing that could end the header line.
    static const QRegularExpression mimePattern(
        QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    // A caller's own type is checked as well, so its text cannot add a header line; an unknown
    // extension yields application/octet-stream, which passes the pattern.
    const QString type = mimeType.isEmpty() ? mimeTypeForFileName(fileName) : mimeType;
    if (!mimePattern.match(type).hasMatch()) {
        if (error)
            *error = QStringLiteral("not a MIME type: %1").arg(type.simplified());
        return false;
    }
    // Latin-1 conversion is exact here because the pattern admits only ASCII.
    m_files.append({name, fileName, type.toLatin1(), data});
    return true;
}

std::optional<HttpRequest> MultipartFormData::request(QString *error) const {
    const QUrl url = requestUrl(m_baseUrl, m_path, error);
    if (!url.isValid())
        return std::nullopt;

    QByteArray boundary = newBoundary();
    // A boundary found inside any part would end that part early for the server.
    while (mentions(boundary))
        boundary = newBoundary();

    HttpRequest request("POST", url);
    request.body = body(boundary);
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.setHeader("Content-Length", QByteArray::number(request.body.size()));
    return request;
}

QUrl MultipartFormData::requestUrl(const QUrl &baseUrl, const QString &path, QString *error) {
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QUrl();
    };
    const QString scheme = baseUrl.scheme().toLower();
    if (!baseUrl.isValid() || baseUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fail(QStringLiteral("the base address is not an http(s) URL"));

    QUrl base = baseUrl;
    // Without the final slash, resolving replaces the base's last segment: base /api with path
    // upload would give /upload instead of /api/upload.
    if (!base.path().isEmpty() && !base.path().endsWith(QLatin1Char('/')))
        base.setPath(base.path() + QLatin1Char('/'));
    if (path.isEmpty())
        return base;

    const QUrl relative(path, QUrl::StrictMode);
    if (!relative.isValid() || !relative.isRelative() || !relative.authority().isEmpty())
        return fail(QStringLiteral("the path is not a relative path"));
    const QUrl resolved = base.resolved(relative);
    // Only addresses below the base: a path must not lead to another host or folder.
    if (resolved.scheme() != base.scheme() || resolved.authority() != base.authority() ||
        !resolved.path().startsWith(base.path()))
        return fail(QStringLiteral("the path leads out of the base address"));
    return resolved;
}

QString MultipartFormData::mimeTypeForFileName(const QString &fileName) {
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

QByteArray MultipartFormData::body(const QByteArray &boundary) const {
    // Sorted on a copy, so m_fields keeps its order of adding; the stable sort keeps A ahead of a
    // when A was set first, since the two compare equal.
    QList<Field> fields = m_fields;
    std::stable_sort(fields.begin(), fields.end(), [](const Field &left, const Field &right) {
        return left.name.compare(right.name, Qt::CaseInsensitive) < 0;
    });

    QByteArray body;
    for (const Field &field : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedName(field.name) + "\r\n\r\n";
        body += field.value.toUtf8() + "\r\n";
    }
    for (const FilePart &file : m_files) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=" + quotedName(file.name) +
                "; filename=" + quotedName(file.fileName) + "\r\n";
        body += "Content-Type: " + file.mimeType + "\r\n\r\n";
        body += file.data + "\r\n";
    }
    // The closing boundary carries two trailing dashes, ending the whole body.
    body += "--" + boundary + "--\r\n";
    return body;
}

bool MultipartFormData::mentions(const QByteArray &boundary) const {
    const auto holds = [&boundary](const QByteArray &text) { return text.contains(boundary); };
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [&](const Field &field) {
                           return holds(field.name.toUtf8()) || holds(field.value.toUtf8());
                       }) ||
           std::any_of(m_files.begin(), m_files.end(), [&](const FilePart &file) {
               return holds(file.name.toUtf8()) || holds(file.fileName.toUtf8()) ||
                      holds(file.data);
           });
}

} // namespace platform
