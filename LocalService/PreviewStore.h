#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class ProcessingCatalogue;
class SamplePhotos;

// The template previews ("<title lower-cased, spaces as _>.jpg"): each template's look drawn
// on the sample photos (a montage of them for templates of several photos), 284 pixels on the
// longer side at JPEG quality 60, made on first request and kept in "<data>/previews".
class PreviewStore {
public:
    static constexpr int kSide = 284;
    static constexpr int kQuality = 60;

    PreviewStore(const ProcessingCatalogue &catalogue, const SamplePhotos &samples,
                 const QString &dataDirectory);

    // The preview's JPEG; nothing, with *error, for a name that is no template's preview or
    // when it cannot be made (the samples are missing).
    std::optional<QByteArray> preview(const QString &name, QString *error = nullptr) const;

private:
    std::optional<QByteArray> render(const QString &name, QString *error) const;

    const ProcessingCatalogue &m_catalogue;
    const SamplePhotos &m_samples;
    QString m_directory;
};
