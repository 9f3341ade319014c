/*
 * Turns a parsed TaskDocument into TaskWork, or into the first Refusal it meets. plan checks the
 * method name, the sizes and the qualities, then looks up the template in the ProcessingCatalogue:
 * by "template_name" for a collage and by numeric "type" otherwise. It then reads that method's
 * option parameters and checks the photo count against the template. Each photo, in task order,
 * has its crop validated against its slot's ratios and its URL mapped to a kept file through
 * PhotoLocator. The images stay empty here; TaskRunner reads them from photoFiles.
 */
#include "TaskPlanner.h"

#include "Effects/EffectRenderer.h"
#include "Effects/PhotoCrop.h"
#include "PhotoLocator.h"
#include "ProcessingCatalogue.h"

#include <QStringDecoder>

namespace {

using Error = ProcessResponse::Error;
using kelvoservice::EffectRequest;

TaskPlanner::Refusal refuse(Error code, const QString &description) {
    return {code, description};
}

// "1"/"0" and "true"/"false"; nothing for any other text.
std::optional<bool> flag(const QString &text) {
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        return true;
    // A parameter the task leaves out arrives as empty text and so reads as false.
    if (text == QLatin1String("0") || text == QLatin1String("false") || text.isEmpty())
        return false;
    return std::nullopt;
}

// Strict base64 of UTF-8 text, trimmed first; a bad base64 character or an invalid UTF-8 sequence
// gives nothing, which plan refuses.
std::optional<QString> caption(const QString &base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

TaskPlanner::TaskPlanner(const ProcessingCatalogue &catalogue, const PhotoLocator &photos)
    : m_catalogue(catalogue), m_photos(photos) {}

// The checks run in a fixed order and the first failure is returned, so a task with both an
// unknown method and a bad size is refused for the method.
std::variant<TaskWork, TaskPlanner::Refusal> TaskPlanner::plan(const TaskDocument &task) const {
    using kelvoservice::EffectRenderer;
    const std::optional<EffectRequest::Method> method =
        EffectRequest::methodFromName(task.methodName());
    if (!method)
        return refuse(Error::BadTask,
                      QStringLiteral("unknown method \"%1\"").arg(task.methodName()));
    // 0 leaves the size to the renderer; any other value must lie within the renderer's bounds.
    // Qualities are percentages, with 0 allowed.
    const auto sizeOk = [](int size) {
        return size == 0 || (size >= EffectRenderer::kMinSize && size <= EffectRenderer::kMaxSize);
    };
    const auto qualityOk = [](int quality) { return quality >= 0 && quality <= 100; };
    if (!sizeOk(task.resultSize()) || !sizeOk(task.thumbnailSize()))
        return refuse(Error::BadTask, QStringLiteral("sizes must be 0 or %1 to %2 pixels")
                                          .arg(EffectRenderer::kMinSize)
                                          .arg(EffectRenderer::kMaxSize));
    if (!qualityOk(task.resultQuality()) || !qualityOk(task.thumbnailQuality()))
        return refuse(Error::BadTask, QStringLiteral("qualities must be 0 to 100"));

    TaskWork work;
    // Only the result size goes into the effect request; the qualities and the thumbnail size are
    // used when TaskRunner encodes.
    work.request.method = *method;
    work.request.resultSize = task.resultSize();
    work.resultQuality = task.resultQuality();
    work.thumbnailSize = task.thumbnailSize();
    work.thumbnailQuality = task.thumbnailQuality();

    std::optional<CatalogueTemplate> chosen;
    if (*method == EffectRequest::Method::Collage) {
        // A missing template_name is looked up as empty text.
        const QString title = task.parameter(QStringLiteral("template_name"));
        chosen = m_catalogue.collageTemplate(title);
        if (!chosen)
            return refuse(
                Error::UnknownTemplate,
                QStringLiteral("\"%1\" is no collage template of the catalogue").arg(title));
        const std::optional<bool> animation = flag(task.parameter(QStringLiteral("animation")));
        const std::optional<QString> text = caption(task.parameter(QStringLiteral("text")));
        if (!animation || !text)
            return refuse(Error::BadTask,
                          QStringLiteral("\"animation\" must be 0 or 1 and \"text\" base64 of "
                                         "UTF-8 text"));
        work.request.effect = chosen->effect;
        work.request.tint = chosen->tint;
        work.request.frameColor = chosen->frameColor;
        // An animation needs both the template's ability and the task's flag, so "animation=1" on
        // a still template gives a still result.
        work.request.animated = chosen->animated && *animation;
        // text is checked for every collage but kept only for a text template.
        if (chosen->isText)
            work.request.caption = *text;
    } else {
        // A missing or non-numeric "type" fails toInt and is refused as an unknown template,
        // quoting the raw text.
        bool typeOk = false;
        const int type = task.parameter(QStringLiteral("type")).toInt(&typeOk);
        chosen = typeOk ? m_catalogue.caricatureTemplate(type) : std::nullopt;
        if (!chosen)
            return refuse(Error::UnknownTemplate,
                          QStringLiteral("\"%1\" is no caricature type of the catalogue")
                              .arg(task.parameter(QStringLiteral("type"))));
        const std::optional<bool> cropPortrait =
            flag(task.parameter(QStringLiteral("crop_portrait")));
        const std::optional<bool> cartoon = flag(task.parameter(QStringLiteral("cartoon")));
        if (!cropPortrait || !cartoon)
            return refuse(Error::BadTask, QStringLiteral("\"crop_portrait\" and \"cartoon\" must "
                                                         "be true or false"));
        work.request.caricatureType = type;
        work.request.cropPortrait = *cropPortrait;
        work.request.cartoon = *cartoon;
    }

    const int count = int(task.photos().size());
    // Checked once a template is chosen in either branch, so both methods share the message. A
    // positive mphotosstrong is quoted as the exact count; otherwise the range 1 to maxPhotos is
    // quoted.
    if (!chosen->acceptsPhotoCount(count)) {
        const QString takes = chosen->mphotosstrong > 0
                                  ? QString::number(chosen->mphotosstrong)
                                  : QStringLiteral("1 to %1").arg(chosen->maxPhotos);
        return refuse(Error::BadTask, QStringLiteral("\"%1\" takes %2 photos, the task has %3")
                                          .arg(chosen->title, takes)
                                          .arg(count));
    }
    for (const TaskPhoto &photo : task.photos()) {
        // A photo the user never framed is cut as the crop screen would frame it, by one of
        // its slot's ratios.
        const qsizetype slot = work.request.photos.size();
        // QList::value falls back for a slot past the template's list. With two aspect entries,
        // the third photo uses slot 0's ratios; with no entries, the list is empty.
        const QList<double> ratios = chosen->aspects.value(slot, chosen->aspects.value(0));
        QString reason;
        // fromTask serves only to validate here; the request keeps the raw rectf text, the turn
        // and the ratios.
        if (!kelvoservice::PhotoCrop::fromTask(photo.rectf, photo.rotation, &reason, ratios))
            return refuse(Error::BadTask,
                          QStringLiteral("photo %1: %2").arg(photo.order).arg(reason));
        // fileFor answers an empty path for a URL it cannot map to a kept photo, and that is
        // refused as ForeignPhoto with its reason.
        const QString file = m_photos.fileFor(photo.url, &reason);
        if (file.isEmpty())
            return refuse(Error::ForeignPhoto,
                          QStringLiteral("photo %1: %2").arg(photo.order).arg(reason));
        // The image is left null; TaskRunner fills it from photoFiles at the same index, so both
        // lists grow together here.
        work.request.photos.append({QImage(), photo.rectf, double(photo.rotation), ratios});
        work.photoFiles.append(file);
    }
    return work;
}
