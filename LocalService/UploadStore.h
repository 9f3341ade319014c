#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The photos clients uploaded, kept in "<data>/uploads" under names the service makes:
// 32 random hexadecimal digits and the extension of the image's real format.
class UploadStore {
public:
    explicit UploadStore(const QString &dataDirectory);

    QString directory() const;
    // Keeps an image (JPEG, PNG or GIF, told by its content) and answers its new name;
    // nothing, with *error, for data that is not one of those images or cannot be written.
    std::optional<QString> store(const QByteArray &data, QString *error = nullptr) const;
    // The file of a stored upload; empty for a name the service could not have made or one
    // that is not kept.
    QString filePath(const QString &name) const;

    static bool isValidName(const QString &name);
    // "jpg", "png" or "gif" for image data of those formats; empty otherwise.
    static QString extensionFor(const QByteArray &data);
    // Whether the image's header declares a frame the service's photo reader decodes
    // (platform::ImageFrameLimit); false, with *error, for one no camera makes.
    static bool hasDecodableFrame(const QByteArray &data, QString *error = nullptr);

private:
    QString m_directory;
};
