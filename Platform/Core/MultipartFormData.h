#pragma once

#include "HttpRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// Builds a multipart/form-data POST: the string fields first, sorted by name without regard
// to case, then the file parts in the order they were added. The caller sends the request.
class MultipartFormData {
public:
    // The request goes to path resolved against baseUrl; a base with a path gets a final
    // "/" first, and an empty path addresses that base itself.
    MultipartFormData(const QUrl &baseUrl, const QString &path = QString());

    // A second value under the same name replaces the first.
    void setField(const QString &name, const QString &value);
    // A part holding a stored file, under its own file name and the MIME type of its
    // extension. False with *error when the file cannot be read.
    bool addFile(const QString &name, const QString &filePath, QString *error = nullptr);
    // A part holding data; an empty mimeType takes the one of fileName's extension. False
    // with *error for a MIME type that is not "type/subtype".
    bool addFileData(const QString &name, const QByteArray &data, const QString &fileName,
                     const QString &mimeType = QString(), QString *error = nullptr);

    // The POST with its Content-Type (a fresh random boundary) and Content-Length; none,
    // with *error, when the address is not an http(s) URL or the path leads out of the base.
    std::optional<HttpRequest> request(QString *error = nullptr) const;

    // The address rule above; invalid, with *error, when it cannot be followed.
    static QUrl requestUrl(const QUrl &baseUrl, const QString &path, QString *error = nullptr);
    // "application/octet-stream" for an unknown extension.
    static QString mimeTypeForFileName(const QString &fileName);

private:
    struct Field {
        QString name;
        QString value;
    };
    struct FilePart {
        QString name;
        QString fileName;
        QByteArray mimeType;
        QByteArray data;
    };

    QByteArray body(const QByteArray &boundary) const;
    bool mentions(const QByteArray &boundary) const;

    QUrl m_baseUrl;
    QString m_path;
    QList<Field> m_fields;
    QList<FilePart> m_files;
};

} // namespace platform
