/*
 * Checks the catalogue JSON and turns it into Group and Template objects, refusing the whole
 * source at the first problem. Each check calls fail(), which throws a SourceError carrying a
 * location such as group 2 ("anim"), template 3 and a message. parse() catches it and hands the
 * text back. parseGroups first reads every non-local group and its templates, recording titles,
 * ids and a per-group title index. Only then does it resolve the local groups' references against
 * that index, and last it counts each group's new templates.
 */
#include "CatalogueSource.h"

#include "Effects/ImageEffects.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Thrown inside the parser only; parse() turns it into the error text.
struct SourceError {
    QString message;
};

// Marked noreturn so callers can end a path with it, as text() does when a required key is
// missing.
[[noreturn]] void fail(const QString &where, const QString &what) {
    throw SourceError{where + QStringLiteral(": ") + what};
}

// Each kind of object may carry only the keys of its set. checkKeys rejects any other key, so a
// misspelt key fails instead of being silently ignored.
const QSet<QString> groupKeys{"name", "title", "groupId", "local", "templates"};
const QSet<QString> templateKeys{
    "title",   "templateId",      "effect",  "tint",     "frame",
    "sample",  "isFaceDetection", "isText",  "animated", "mphotosstrong",
    "mphotos", "templateType",    "aspects", "new"};
const QSet<QString> referenceKeys{"title", "group"};

// Caricature templates carry their effect type, 0 to 14, as id; every other template
// starts at 100 so the two never meet.
constexpr qint64 caricatureTypes = 15;
constexpr qint64 firstTemplateId = 100;
// The group whose templates are caricatures: makeTemplate compares the group name with it to
// choose the id range and the effect rules.
const QString caricatureGroup = QStringLiteral("anim");

void checkKeys(const QJsonObject &object, const QSet<QString> &allowed, const QString &where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key()))
            fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

// Reads a string value. An absent key gives an empty string unless it is required. A present key
// of any other JSON type, null included, fails.
QString text(const QJsonObject &object, const QString &key, const QString &where, bool required) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        if (required)
            fail(where, QStringLiteral("\"%1\" is missing").arg(key));
        return {};
    }
    if (!value.isString())
        fail(where, QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

// Required, and must hold more than whitespace. The text is returned untrimmed, so " Mono " passes
// and keeps its spaces.
QString nonEmptyText(const QJsonObject &object, const QString &key, const QString &where) {
    const QString value = text(object, key, where, true);
    if (value.trimmed().isEmpty())
        fail(where, QStringLiteral("\"%1\" is empty").arg(key));
    return value;
}

// An absent flag reads as false. Only a JSON boolean is accepted, so 1 or "true" fails.
bool flag(const QJsonObject &object, const QString &key, const QString &where) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        fail(where, QStringLiteral("\"%1\" is not true or false").arg(key));
    return value.toBool();
}

// A whole number between min and max; absent reads as fallback when given.
qint64 integer(const QJsonObject &object, const QString &key, const QString &where, qint64 min,
               qint64 max, std::optional<qint64> fallback) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        if (!fallback)
            fail(where, QStringLiteral("\"%1\" is missing").arg(key));
        return *fallback;
    }
    // The NaN default sends non-numbers through the same failure. trunc catches fractions, so 3.0
    // passes and 3.5 fails.
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number)
        fail(where, QStringLiteral("\"%1\" is not a whole number").arg(key));
    // The bounds are compared as doubles. For a groupId, 2147483648 is above the qint32 maximum
    // and fails with "is 2147483648, outside -2147483648 to 2147483647".
    if (number < double(min) || number > double(max))
        fail(where, QStringLiteral("\"%1\" is %2, outside %3 to %4")
                        .arg(key)
                        .arg(number, 0, 'f', 0)
                        .arg(min)
                        .arg(max));
    return qint64(number);
}

// Reads "aspects": one entry per photo slot, each entry a non-empty list of positive ratios. There
// may be fewer entries than photos but not more. With mphotos 2, [[1.0],[0.75,1.33]] passes, while
// three entries fail. An absent key gives an empty list.
QVariantList aspects(const QJsonObject &object, const QString &where, qint32 photos) {
    const QJsonValue value = object.value(QStringLiteral("aspects"));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        fail(where, QStringLiteral("\"aspects\" is not a list"));
    const QJsonArray entries = value.toArray();
    if (entries.size() > photos)
        fail(where, QStringLiteral("\"aspects\" has %1 entries for at most %2 photos")
                        .arg(entries.size())
                        .arg(photos));
    QVariantList out;
    for (const QJsonValue &slot : entries) {
        if (!slot.isArray() || slot.toArray().isEmpty())
            fail(where, QStringLiteral("each \"aspects\" entry must be a non-empty list"));
        QVariantList ratios;
        for (const QJsonValue &ratio : slot.toArray()) {
            const double number = ratio.toDouble(0.0);
            if (!ratio.isDouble() || !std::isfinite(number) || number <= 0.0)
                fail(where, QStringLiteral("an aspect ratio must be a number above 0"));
            ratios.append(number);
        }
        // Each slot is stored as a nested QVariantList, so the result is a list of lists of
        // doubles.
        out.append(QVariant(ratios));
    }
    return out;
}

// Builds a template of a non-local group. A caricature (group "anim") takes an id from 0 to 14 and
// no effect, tint or frame. Any other template needs an id of at least 100 and an effect from
// ImageEffects::names(). It may also take "#rrggbb" tint and frame colours, with a tint only where
// the effect accepts one.
std::shared_ptr<Template> makeTemplate(const QJsonObject &object, const QString &groupName,
                                       const QString &where) {
    checkKeys(object, templateKeys, where);
    const bool caricature = groupName == caricatureGroup;
    auto item = std::make_shared<Template>();
    item->setTitle(nonEmptyText(object, QStringLiteral("title"), where));
    item->setGroup(groupName);
    // No fallback, so templateId is required. A caricature with id 15, or a plain template with id
    // 99, fails.
    item->setTemplateId(integer(
        object, QStringLiteral("templateId"), where, caricature ? 0 : firstTemplateId,
        caricature ? caricatureTypes - 1 : std::numeric_limits<qint64>::max(), std::nullopt));

    // The processing service draws by "effect", "tint" and "frame"; caricatures by their id.
    if (caricature) {
        for (const char *key : {"effect", "tint", "frame"}) {
            if (object.contains(QLatin1String(key)))
                fail(where, QStringLiteral("a caricature takes no \"%1\"").arg(key));
        }
    } else {
        const QString effect = nonEmptyText(object, QStringLiteral("effect"), where);
        if (!kelvoservice::ImageEffects::names().contains(effect))
            fail(where, QStringLiteral("unknown effect \"%1\"").arg(effect));
        static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        for (const char *key : {"tint", "frame"}) {
            // text(..., true) fails on a non-string first, so a numeric tint is refused as "not a
            // text" before the colour pattern is tried.
            if (object.contains(QLatin1String(key)) &&
                !colour.match(text(object, QLatin1String(key), where, true)).hasMatch())
                fail(where, QStringLiteral("\"%1\" is not a colour \"#rrggbb\"").arg(key));
        }
        // Checked after the colour format, so a tint that is both malformed and unwanted is
        // reported as malformed.
        if (object.contains(QStringLiteral("tint")) &&
            !kelvoservice::ImageEffects::takesTint(effect))
            fail(where, QStringLiteral("the effect \"%1\" takes no \"tint\"").arg(effect));
    }

    constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
    item->setIsFaceDetection(flag(object, QStringLiteral("isFaceDetection"), where));
    // The sample a preview is drawn on; a face template's preview always shows the face.
    if (object.contains(QStringLiteral("sample"))) {
        // A caricature is refused here too, with the same message, whatever its isFaceDetection
        // flag.
        if (caricature || item->isFaceDetection())
            fail(where, QStringLiteral("a face template's preview shows the face sample: no "
                                       "\"sample\""));
        // The sample number is only range-checked to 1 to 3. Its value is not stored on the
        // template.
        integer(object, QStringLiteral("sample"), where, 1, 3, std::nullopt);
    }
    item->setIsText(flag(object, QStringLiteral("isText"), where));
    item->setSupportsAnimation(flag(object, QStringLiteral("animated"), where));
    item->setTemplateNew(flag(object, QStringLiteral("new"), where));
    // The two photo counts and the type each default to 0 when absent, and must fit a qint32.
    item->setMphotosstrong(
        qint32(integer(object, QStringLiteral("mphotosstrong"), where, 0, int32Max, 0)));
    item->setMphotos(qint32(integer(object, QStringLiteral("mphotos"), where, 0, int32Max, 0)));
    item->setTemplateType(
        qint32(integer(object, QStringLiteral("templateType"), where, 0, int32Max, 0)));
    // At most one of the two photo counts may be non-zero.
    if (item->mphotosstrong() != 0 && item->mphotos() != 0)
        fail(where, QStringLiteral("give either \"mphotosstrong\" or \"mphotos\", not both"));
    // The slot count for aspects is the non-zero count, or 1 when both are 0. mphotos 3 allows up
    // to three aspect entries, and no counts allows one.
    const qint32 photos = std::max({item->mphotosstrong(), item->mphotos(), 1});
    item->setAspects(aspects(object, where, photos));
    return item;
}

// A local group waiting for its references. These can only be resolved once every non-local group
// has been read. where keeps its location for messages.
struct PendingLocal {
    std::shared_ptr<Group> group;
    QJsonArray references;
    QString where;
};

// Runs every check in one pass. Any failure throws SourceError out of this function, so nothing
// partial is returned.
QList<std::shared_ptr<Group>> parseGroups(const QByteArray &json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A syntax error is located by byte offset, since no group is known yet.
    if (parseError.error != QJsonParseError::NoError)
        fail(QStringLiteral("offset %1").arg(parseError.offset),
             QStringLiteral("not JSON: ") + parseError.errorString());
    if (!document.isObject())
        fail(QStringLiteral("top level"), QStringLiteral("not an object"));
    const QJsonObject root = document.object();
    // Only "groups" is allowed at the top level.
    checkKeys(root, {QStringLiteral("groups")}, QStringLiteral("top level"));
    const QJsonValue groupsValue = root.value(QStringLiteral("groups"));
    if (!groupsValue.isArray() || groupsValue.toArray().isEmpty())
        fail(QStringLiteral("top level"), QStringLiteral("\"groups\" is not a non-empty list"));

    QList<std::shared_ptr<Group>> groups;
    QSet<QString> names;
    QSet<qint64> groupIds;
    QSet<qint64> templateIds;
    // Title -> template, per group name, for the local groups' references.
    QHash<QString, QHash<QString, std::shared_ptr<Template>>> byGroup;
    QSet<QString> titles;
    QList<PendingLocal> locals;

    const QJsonArray groupValues = groupsValue.toArray();
    for (qsizetype index = 0; index < groupValues.size(); ++index) {
        // Locations count from 1 and gain the group's name once it is read, e.g. group 3 ("anim").
        QString where = QStringLiteral("group %1").arg(index + 1);
        if (!groupValues.at(index).isObject())
            fail(where, QStringLiteral("not an object"));
        const QJsonObject object = groupValues.at(index).toObject();
        checkKeys(object, groupKeys, where);

        auto group = std::make_shared<Group>();
        group->setName(nonEmptyText(object, QStringLiteral("name"), where));
        where += QStringLiteral(" (\"%1\")").arg(group->name());
        if (names.contains(group->name()))
            fail(where, QStringLiteral("the name is used twice"));
        names.insert(group->name());
        group->setTitle(text(object, QStringLiteral("title"), where, true));
        // Read back as a 32-bit number, so it must fit one.
        group->setGroupId(integer(object, QStringLiteral("groupId"), where,
                                  std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max(), std::nullopt));
        if (groupIds.contains(group->groupId()))
            fail(where, QStringLiteral("the groupId is used twice"));
        groupIds.insert(group->groupId());
        const bool editor = group->name() == QLatin1String("editor");
        const bool stickers = group->name() == QLatin1String("stickers");
        // Ties the reserved ids both ways: "editor" must have -1 and no other group may, and
        // likewise "stickers" with -2. A group "editor" with id 7 fails, and so does a group
        // "misc" with id -1.
        if (editor != (group->groupId() == -1) || stickers != (group->groupId() == -2))
            fail(where, QStringLiteral("\"editor\" and \"stickers\" and only they take the "
                                       "groupId -1 and -2"));
        // Besides -1 and -2, the only negative id allowed is -5, which is tied to no name.
        if (group->groupId() < 0 && group->groupId() != -1 && group->groupId() != -2 &&
            group->groupId() != -5)
            fail(where, QStringLiteral("a negative groupId must be -1, -2 or -5"));
        group->setLocal(flag(object, QStringLiteral("local"), where));

        const QJsonValue templatesValue = object.value(QStringLiteral("templates"));
        // An absent "templates" reads as an empty list, since toArray on an undefined value gives
        // an empty array.
        if (!templatesValue.isUndefined() && !templatesValue.isArray())
            fail(where, QStringLiteral("\"templates\" is not a list"));
        const QJsonArray templateValues = templatesValue.toArray();
        // Appended before its templates are read, so the output keeps the source order, local
        // groups included.
        groups.append(group);
        // Local groups are set aside, so a local group may refer to a group listed after it.
        if (group->local()) {
            locals.append({group, templateValues, where});
            continue;
        }

        QList<std::shared_ptr<Template>> templates;
        for (qsizetype t = 0; t < templateValues.size(); ++t) {
            const QString templateWhere = where + QStringLiteral(", template %1").arg(t + 1);
            if (!templateValues.at(t).isObject())
                fail(templateWhere, QStringLiteral("not an object"));
            auto item = makeTemplate(templateValues.at(t).toObject(), group->name(), templateWhere);
            // The title names the preview and the effect sent for processing.
            if (titles.contains(item->title()))
                fail(templateWhere,
                     QStringLiteral("the title \"%1\" is used twice").arg(item->title()));
            if (templateIds.contains(item->templateId()))
                fail(templateWhere,
                     QStringLiteral("the templateId %1 is used twice").arg(item->templateId()));
            titles.insert(item->title());
            templateIds.insert(item->templateId());
            // Indexed by group name and then title, so a reference finds a title only in the group
            // that holds it.
            byGroup[group->name()].insert(item->title(), item);
            templates.append(item);
        }
        group->setTemplates(templates);
    }

    // A local group repeats templates of other groups as copies that keep their group.
    for (const PendingLocal &local : std::as_const(locals)) {
        QList<std::shared_ptr<Template>> templates;
        for (qsizetype t = 0; t < local.references.size(); ++t) {
            const QString where = local.where + QStringLiteral(", template %1").arg(t + 1);
            if (!local.references.at(t).isObject())
                fail(where, QStringLiteral("not an object"));
            const QJsonObject reference = local.references.at(t).toObject();
            checkKeys(reference, referenceKeys, where);
            const QString title = nonEmptyText(reference, QStringLiteral("title"), where);
            const QString groupName = nonEmptyText(reference, QStringLiteral("group"), where);
            // value() on a missing key gives an empty hash or a null pointer, so an unknown group
            // and an unknown title both end in the failure below. Local groups never enter
            // byGroup, so a reference to a local group fails as well.
            const auto original = byGroup.value(groupName).value(title);
            if (!original)
                fail(where, QStringLiteral("no group \"%1\" that is not local holds \"%2\"")
                                .arg(groupName, title));
            // A new Template copied from the original, keeping its group name and templateId.
            templates.append(std::make_shared<Template>(*original));
        }
        local.group->setTemplates(templates);
    }

    // Counted last so local groups count their copies' "new" flags too. A group of three templates
    // with one marked "new" gets 1.
    for (const auto &group : std::as_const(groups)) {
        qint32 fresh = 0;
        for (const auto &item : group->templates())
            fresh += item->isNew() ? 1 : 0;
        group->setNewTemplatesNumber(fresh);
    }
    return groups;
}

} // namespace

// Returns the groups, or nullopt with the message written to *error when error is not null. Only
// SourceError is caught, so any other exception passes through.
std::optional<QList<std::shared_ptr<Group>>> CatalogueSource::parse(const QByteArray &json,
                                                                    QString *error) {
    try {
        return parseGroups(json);
    } catch (const SourceError &sourceError) {
        if (error)
            *error = sourceError.message;
        return std::nullopt;
    }
}
