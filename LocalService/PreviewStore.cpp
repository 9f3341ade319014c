/*
 * Serves previews from a cache folder and renders them on a miss. preview checks the name against
 * the catalogue and returns the cached file when there is one. Otherwise render builds an effect
 * request through rendered, encodes a JPEG kSide pixels across at kQuality, and writes it
 * atomically. draw uses the same rendered step but returns the image, neither encoded nor cached.
 */
#include "PreviewStore.h"

#include "Effects/EffectRenderer.h"
#include "PhotoFile.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "ProcessingCatalogue.h"
#include "SamplePhotos.h"

#include <QDir>
#include <QFile>
#include <QUrl>

PreviewStore::PreviewStore(const ProcessingCatalogue &catalogue, const SamplePhotos &samples,
                           const QString &dataDirectory)
    : m_catalogue(catalogue), m_samples(samples),
      m_directory(QDir(dataDirectory).filePath(QStringLiteral("previews"))) {}

std::optional<QByteArray> PreviewStore::preview(const QString &name, QString *error) const {
    // Checked before any file access, so an unknown name never reaches the disk.
    if (!m_catalogue.templateForPreview(name)) {
        if (error)
            *error = QStringLiteral("no template has the preview %1").arg(name);
        return std::nullopt;
    }
    // The name is a catalogue title's; encoded, it is one plain file name whatever it holds.
    const QString path =
        QDir(m_directory).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    QFile cached(path);
    // The cached file is used as it is, so a changed template keeps its old preview until that
    // file is removed.
    if (cached.open(QIODevice::ReadOnly))
        return cached.readAll();

    const std::optional<QByteArray> data = render(name, error);
    if (data && QDir().mkpath(m_directory)) {
        // A preview that cannot be kept is still served; it is made again next time.
        platform::AtomicFileWriter::writeFile(path, *data);
    }
    return data;
}

std::optional<QImage> PreviewStore::draw(const CatalogueTemplate &chosen, int side,
                                         QString *error) const {
    const std::optional<kelvoservice::RenderedEffect> result = rendered(chosen, side, error);
    if (!result)
        return std::nullopt;
    return result->image();
}

std::optional<kelvoservice::RenderedEffect> PreviewStore::rendered(const CatalogueTemplate &chosen,
                                                                   int side, QString *error) const {
    using kelvoservice::EffectRequest;
    EffectRequest request;
    request.resultSize = side;
    // mphotosstrong, when positive, overrides maxPhotos as the photo count.
    int count = chosen.mphotosstrong > 0 ? chosen.mphotosstrong : chosen.maxPhotos;
    if (chosen.isCaricature) {
        request.method = EffectRequest::Method::Caricature;
        request.caricatureType = chosen.templateId;
        request.cropPortrait = true;
        // A caricature always uses one photo, whatever count the template gives.
        count = 1;
    } else {
        request.effect = chosen.effect;
        request.tint = chosen.tint;
        request.frameColor = chosen.frameColor;
    }
    const bool face = chosen.faceDetection || chosen.isCaricature;
    const int first = face ? SamplePhotos::kFace : chosen.previewSample;
    for (int i = 0; i < count; ++i) {
        // Numbers wrap within 1..kCount: if kCount were 5 and first 4, three photos would use 4, 5
        // and 1.
        const int number = (first - 1 + i) % SamplePhotos::kCount + 1;
        const QString file = m_samples.filePath(number);
        // Decoding at twice the side leaves room to crop and scale without a full-size decode.
        const QImage photo = file.isEmpty() ? QImage() : PhotoFile::read(file, 2 * side);
        if (photo.isNull()) {
            if (error)
                *error = QStringLiteral("no sample photo to draw the preview on");
            return std::nullopt;
        }
        // A template with fewer aspect lists than photos falls back to the first list for the
        // remaining slots.
        const QList<double> ratios = chosen.aspects.value(i, chosen.aspects.value(0));
        // Cut around the middle, as a photo never framed on the crop screen.
        request.photos.append({photo, QStringLiteral("(0,0,0,0)"), 0.0, ratios});
    }
    return kelvoservice::EffectRenderer::render(request, error);
}

std::optional<QByteArray> PreviewStore::render(const QString &name, QString *error) const {
    const std::optional<kelvoservice::RenderedEffect> result =
        rendered(*m_catalogue.templateForPreview(name), kSide, error);
    if (!result)
        return std::nullopt;
    const QByteArray data = result->encodeThumbnail(kSide, kQuality, error);
    // An empty encoding counts as failure, and nothing is cached for it.
    if (data.isEmpty())
        return std::nullopt;
    return data;
}
