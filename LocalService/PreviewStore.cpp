#include "PreviewStore.h"

#include "Core/AtomicFileWriter.h"
#include "Effects/EffectRenderer.h"
#include "PhotoFile.h"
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
    if (!m_catalogue.templateForPreview(name)) {
        if (error)
            *error = QStringLiteral("no template has the preview %1").arg(name);
        return std::nullopt;
    }
    // The name is a catalogue title's; encoded, it is one plain file name whatever it holds.
    const QString path =
        QDir(m_directory).filePath(QString::fromLatin1(QUrl::toPercentEncoding(name)));
    QFile cached(path);
    if (cached.open(QIODevice::ReadOnly))
        return cached.readAll();

    const std::optional<QByteArray> data = render(name, error);
    if (data && QDir().mkpath(m_directory)) {
        // A preview that cannot be kept is still served; it is made again next time.
        platform::AtomicFileWriter::writeFile(path, *data);
    }
    return data;
}

std::optional<QByteArray> PreviewStore::render(const QString &name, QString *error) const {
    using kelvoservice::EffectRequest;
    const CatalogueTemplate chosen = *m_catalogue.templateForPreview(name);
    const int count = chosen.mphotosstrong > 0 ? chosen.mphotosstrong : chosen.maxPhotos;

    EffectRequest request;
    request.resultSize = kSide;
    if (chosen.isCaricature) {
        request.method = EffectRequest::Method::Caricature;
        request.caricatureType = chosen.templateId;
        request.cropPortrait = true;
    } else {
        request.effect = chosen.effect;
        request.frameColor = chosen.frameColor;
    }
    for (int i = 0; i < (chosen.isCaricature ? 1 : count); ++i) {
        // The face is the second sample; the others cycle through all three.
        const int number = chosen.isCaricature ? 2 : i % SamplePhotos::kCount + 1;
        const QString file = m_samples.filePath(number);
        const QImage photo = file.isEmpty() ? QImage() : PhotoFile::read(file, 2 * kSide);
        if (photo.isNull()) {
            if (error)
                *error = QStringLiteral("no sample photo to draw the preview on");
            return std::nullopt;
        }
        request.photos.append({photo, QString(), 0.0});
    }
    const std::optional<kelvoservice::RenderedEffect> rendered =
        kelvoservice::EffectRenderer::render(request, error);
    if (!rendered)
        return std::nullopt;
    const QByteArray data = rendered->encodeThumbnail(kSide, kQuality, error);
    if (data.isEmpty())
        return std::nullopt;
    return data;
}
