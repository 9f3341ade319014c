/*
 * Renders a planned TaskWork and keeps its files. run reads each photo file into the request at a
 * size scaled to the result and the photo count. It renders through EffectRenderer, encodes the
 * result and a thumbnail, and writes both, named from requestId, into the results folder. Each
 * step reports into outcome.error and returns at once, so ok and the two file names are set only
 * after both writes succeed.
 */
#include "TaskRunner.h"

#include "Effects/EffectRenderer.h"
#include "PhotoFile.h"
#include "Platform/Core/AtomicFileWriter.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

// error must not be null; both calls in run pass outcome.error.
bool writeFile(const QString &path, const QByteArray &data, QString *error) {
    QString reason;
    if (platform::AtomicFileWriter::writeFile(path, data, &reason))
        return true;
    *error = QStringLiteral("cannot keep the result: %1").arg(reason);
    return false;
}

} // namespace

TaskRunner::Outcome TaskRunner::run(const TaskWork &work, const QString &resultsDirectory,
                                    const QString &requestId) {
    Outcome outcome;
    // Side of the result: the requested size, or the renderer's default when the task left it at
    // 0.
    const int side = work.request.resultSize > 0 ? work.request.resultSize
                                                 : kelvoservice::EffectRenderer::kDefaultSize;
    // Twice the result's size keeps full detail in a crop of half the photo; a montage's
    // cells are smaller, so its photos are read smaller too.
    const int rows =
        int(std::ceil(std::sqrt(double(std::max<qsizetype>(1, work.photoFiles.size())))));
    // rows is the side of the grid the photos fill. 5 photos give ceil(sqrt 5) = 3, so with a 1000
    // result and a kMaxSize of at least 2000, each photo is read at 2000 / 3 = 666. The max(1, …)
    // above keeps rows at 1 or more when there are no files, so this never divides by 0.
    const int decodeSide = std::min(2 * side, kelvoservice::EffectRenderer::kMaxSize) / rows;

    kelvoservice::EffectRequest request = work.request;
    // Both bounds are checked, though the planner appends to both lists together; errors number
    // the photos from 1.
    for (qsizetype i = 0; i < request.photos.size() && i < work.photoFiles.size(); ++i) {
        QString reason;
        request.photos[i].image = PhotoFile::read(work.photoFiles[i], decodeSide, &reason);
        if (request.photos[i].image.isNull()) {
            outcome.error = QStringLiteral("photo %1 cannot be read: %2").arg(i + 1).arg(reason);
            return outcome;
        }
    }

    const std::optional<kelvoservice::RenderedEffect> rendered =
        kelvoservice::EffectRenderer::render(request, &outcome.error);
    if (!rendered)
        return outcome;
    const QByteArray result = rendered->encode(work.resultQuality, &outcome.error);
    if (result.isEmpty())
        return outcome;
    // A thumbnail size of 0 means the result's own side, the default included, not the task's 0.
    const int thumbnailSide = work.thumbnailSize > 0 ? work.thumbnailSize : side;
    const QByteArray thumbnail =
        rendered->encodeThumbnail(thumbnailSide, work.thumbnailQuality, &outcome.error);
    if (thumbnail.isEmpty())
        return outcome;

    // mkpath makes the folder and its parents, and it succeeds when the folder already exists.
    if (!QDir().mkpath(resultsDirectory)) {
        outcome.error = QStringLiteral("cannot make the results folder");
        return outcome;
    }
    const QDir folder(resultsDirectory);
    const QString resultFile = requestId + QLatin1Char('.') + rendered->fileSuffix();
    const QString thumbnailFile = requestId + QStringLiteral("_thumb.jpg");
    if (!writeFile(folder.filePath(thumbnailFile), thumbnail, &outcome.error) ||
        !writeFile(folder.filePath(resultFile), result, &outcome.error))
        return outcome;
    outcome.ok = true;
    outcome.resultFile = resultFile;
    outcome.thumbnailFile = thumbnailFile;
    return outcome;
}
