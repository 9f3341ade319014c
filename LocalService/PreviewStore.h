#pragma once

#include "CatalogueTemplate.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class ProcessingCatalogue;
class SamplePhotos;

namespace kelvoservice {
class RenderedEffect;
}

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

    // The template's look as its preview shows it, `side` pixels on the longer side: a
    // template that needs a face (and every caricature) on the face sample, any other on the
    // sample the catalogue names, the next photos of a montage on the samples after it; each
    // photo cut around its middle to the first ratio its slot allows, as the crop screen
    // first offers it. Nothing, with *error, when the samples are missing.
    std::optional<QImage> draw(const CatalogueTemplate &chosen, int side,
                               QString *error = nullptr) const;

private:
    std::optional<kelvoservice::RenderedEffect> rendered(const CatalogueTemplate &chosen, int side,
                                                         QString *error) const;
    std::optional<QByteArray> render(const QString &name, QString *error) const;

    const ProcessingCatalogue &m_catalogue;
    const SamplePhotos &m_samples;
    QString m_directory;
};
