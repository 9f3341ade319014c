/*
 * Reads the service's template catalogue from JSON into a flat list of CatalogueTemplate entries
 * and three hash indexes into it: by collage title, by caricature type and by preview name. load
 * reads the file and passes the bytes to fromJson, prefixing any reason with the path. fromJson
 * checks each template as it reads it and fails the whole catalogue at the first bad one, so a
 * returned catalogue holds only templates that passed every check. The lookups copy an entry out
 * of the list by its stored index.
 */
#include "ProcessingCatalogue.h"

#include "Effects/CaricatureWarp.h"
#include "Effects/ImageEffects.h"
#include "SamplePhotos.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Shared failure path: stores the message only when the caller passed somewhere to put it, and
// yields no catalogue.
std::optional<ProcessingCatalogue> failed(QString *error, const QString &message) {
    if (error)
        *error = message;
    return std::nullopt;
}

} // namespace

std::optional<ProcessingCatalogue> ProcessingCatalogue::load(const QString &filePath,
                                                             QString *error) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return failed(
            error,
            QStringLiteral("cannot read the catalogue %1: %2").arg(filePath, file.errorString()));
    // A separate reason lets fromJson's message be prefixed with the path, e.g. "catalogue
    // /data/catalogue.json: no "groups" list".
    QString reason;
    std::optional<ProcessingCatalogue> catalogue = fromJson(file.readAll(), &reason);
    if (!catalogue)
        return failed(error, QStringLiteral("catalogue %1: %2").arg(filePath, reason));
    return catalogue;
}

std::optional<ProcessingCatalogue> ProcessingCatalogue::fromJson(const QByteArray &json,
                                                                 QString *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // JSON that parses but is an array or a scalar leaves the parser with no error, so the fixed
    // "not a JSON object" message is used then.
    if (!document.isObject())
        return failed(error, parseError.error != QJsonParseError::NoError
                                 ? parseError.errorString()
                                 : QStringLiteral("not a JSON object"));
    const QJsonValue groups = document.object().value(QStringLiteral("groups"));
    if (!groups.isArray())
        return failed(error, QStringLiteral("no \"groups\" list"));

    ProcessingCatalogue catalogue;
    for (const QJsonValue &groupValue : groups.toArray()) {
        const QJsonObject group = groupValue.toObject();
        // Groups flagged "local" are skipped with all their templates, so they never enter any
        // index.
        if (group.value(QStringLiteral("local")).toBool())
            continue;
        const QString groupName = group.value(QStringLiteral("name")).toString();
        // Membership of the caricature group decides both the render check (templateId against the
        // warp types instead of effect) and which index the template enters.
        const bool caricatures = groupName == QLatin1String(kCaricatureGroup);
        // A missing or non-array "templates" reads as an empty array, so such a group adds nothing
        // and does not fail.
        for (const QJsonValue &templateValue : group.value(QStringLiteral("templates")).toArray()) {
            const QJsonObject object = templateValue.toObject();
            CatalogueTemplate item;
            item.title = object.value(QStringLiteral("title")).toString();
            item.group = groupName;
            item.templateId = object.value(QStringLiteral("templateId")).toInt();
            item.effect = object.value(QStringLiteral("effect")).toString();
            item.isText = object.value(QStringLiteral("isText")).toBool();
            item.animated = object.value(QStringLiteral("animated")).toBool();
            item.faceDetection = object.value(QStringLiteral("isFaceDetection")).toBool();
            item.mphotosstrong = object.value(QStringLiteral("mphotosstrong")).toInt();
            // A missing, zero or negative "mphotos" becomes 1, so maxPhotos is always at least 1.
            item.maxPhotos = std::max(1, object.value(QStringLiteral("mphotos")).toInt());
            item.isCaricature = caricatures;
            const QString where =
                QStringLiteral("template \"%1\" of group \"%2\"").arg(item.title, groupName);
            // The title is checked here, but the message names only the group, because where would
            // quote an empty title.
            if (item.title.isEmpty())
                return failed(
                    error,
                    QStringLiteral("a template of group \"%1\" has no title").arg(groupName));
            // "frame" is optional; when present it must parse as a colour (e.g. "#ff0000"),
            // otherwise the catalogue fails.
            if (object.contains(QStringLiteral("frame"))) {
                item.frameColor =
                    QColor::fromString(object.value(QStringLiteral("frame")).toString());
                if (!item.frameColor.isValid())
                    return failed(error, where + QStringLiteral(": the frame is not a colour"));
            }
            if (caricatures ? !kelvoservice::CaricatureWarp::isValidType(item.templateId)
                            : !kelvoservice::ImageEffects::isKnown(item.effect))
                return failed(error, where + QStringLiteral(": nothing the service can render"));
            // A tint fails the catalogue both when it is not a colour and when the template's
            // effect takes no tint; the same message covers both cases.
            if (object.contains(QStringLiteral("tint"))) {
                item.tint = QColor::fromString(object.value(QStringLiteral("tint")).toString());
                if (!item.tint.isValid() || !kelvoservice::ImageEffects::takesTint(item.effect))
                    return failed(error, where + QStringLiteral(": a tint needs a colour and a "
                                                                "look that takes one"));
            }
            if (object.contains(QStringLiteral("sample"))) {
                item.previewSample = object.value(QStringLiteral("sample")).toInt();
                // Sample numbers run from 1 to SamplePhotos::kCount inclusive; a non-numeric
                // "sample" reads as 0 and so fails here.
                if (item.previewSample < 1 || item.previewSample > SamplePhotos::kCount)
                    return failed(
                        error,
                        where + QStringLiteral(": no sample photo %1").arg(item.previewSample));
            }
            // "aspects" is a list of slots, each a non-empty list of finite positive ratios:
            // [[1.5],[0.75,1.33]] gives two slots. A slot that is not an array reads as empty and
            // fails, and a non-number ratio reads as 0 and fails.
            for (const QJsonValue &slot : object.value(QStringLiteral("aspects")).toArray()) {
                QList<double> ratios;
                for (const QJsonValue &value : slot.toArray()) {
                    const double ratio = value.toDouble();
                    if (!std::isfinite(ratio) || ratio <= 0.0)
                        return failed(error, where + QStringLiteral(": an aspect is no ratio"));
                    ratios.append(ratio);
                }
                if (ratios.isEmpty())
                    return failed(error, where + QStringLiteral(": an aspect is no ratio"));
                item.aspects.append(ratios);
            }

            // The size before the append is the new entry's position, which is what each index
            // stores.
            const qsizetype index = catalogue.m_templates.size();
            catalogue.m_templates.append(item);
            // A later caricature with the same type replaces the earlier one in its index, while
            // titles and preview names keep the first template seen. Every template, caricatures
            // included, enters the preview index.
            if (caricatures)
                catalogue.m_byCaricatureType.insert(item.templateId, index);
            else if (!catalogue.m_byTitle.contains(item.title))
                catalogue.m_byTitle.insert(item.title, index);
            if (!catalogue.m_byPreviewName.contains(item.previewName()))
                catalogue.m_byPreviewName.insert(item.previewName(), index);
        }
    }
    // A catalogue whose groups are all local or empty fails here.
    if (catalogue.m_templates.isEmpty())
        return failed(error, QStringLiteral("no templates"));
    return catalogue;
}

// Caricature templates are never in the title index, so they are not found here.
std::optional<CatalogueTemplate> ProcessingCatalogue::collageTemplate(const QString &title) const {
    const auto found = m_byTitle.constFind(title);
    if (found == m_byTitle.constEnd())
        return std::nullopt;
    return m_templates.at(*found);
}

std::optional<CatalogueTemplate> ProcessingCatalogue::caricatureTemplate(int type) const {
    const auto found = m_byCaricatureType.constFind(type);
    if (found == m_byCaricatureType.constEnd())
        return std::nullopt;
    return m_templates.at(*found);
}

std::optional<CatalogueTemplate>
ProcessingCatalogue::templateForPreview(const QString &previewName) const {
    const auto found = m_byPreviewName.constFind(previewName);
    if (found == m_byPreviewName.constEnd())
        return std::nullopt;
    return m_templates.at(*found);
}
