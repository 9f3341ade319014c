#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The image-sharing service's answer to an upload: an array whose first item's "links" give
// the page and the image. Only two http(s) links count.
class ImageSharingAnswer {
public:
    static std::optional<ImageSharingAnswer> parse(const QByteArray &body);

    QString webPage() const { return m_webPage; }
    QString medium() const { return m_medium; }

private:
    ImageSharingAnswer(QString webPage, QString medium);

    QString m_webPage;
    QString m_medium;
};
