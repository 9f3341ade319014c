/*
 * Maps a group's short name to the localization key of its title, and encodes and decodes a group
 * in keyed archives. Templates are archived as a list of codable objects and read back with
 * decodeListOf<Template>. Text fields go through ArchiveClasses::decodeText, so a value of the
 * wrong type fails the whole archive. Group is one of the classes ArchiveClasses::registerAll
 * registers by name.
 */
#include "Group.h"

#include "ArchiveClasses.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"

#include <QVariantList>

#include <array>
#include <utility>

namespace {

// Searched in this order; the first equal name wins.
constexpr std::array<std::pair<const char *, const char *>, 35> titleKeys{{
    {"editor", "group_quillery_editor"},
    {"stickers", "group_quillery_stickers"},
    {"christmas", "group_new_year"},
    {"valentine", "group_valentine"},
    {"halloween", "group_halloween"},
    {"instagram", "group_instagram"},
    {"anim", "group_animations"},
    {"new", "group_new"},
    {"animals", "group_animals"},
    {"featured", "group_featured"},
    {"sketch", "group_sketch"},
    {"real", "group_real"},
    {"art", "group_art"},
    {"star", "group_star"},
    {"frame", "group_frame"},
    {"face", "group_face"},
    {"cartoon", "group_cartoon"},
    {"friends", "group_friends"},
    {"mosaic", "group_mosaic"},
    {"sframe", "group_sframe"},
    {"effect", "group_effect"},
    {"zodiac", "group_zodiac"},
    {"complex", "group_complex"},
    {"monsters", "group_monsters"},
    {"mag", "group_magazines"},
    {"money", "group_money"},
    {"stylized", "group_stylized_effects"},
    {"backgr", "group_backgrounds"},
    {"border", "group_borders"},
    {"hats", "group_hat"},
    {"light", "group_light"},
    {"flag", "group_flags"},
    {"color", "group_color"},
    {"platinum", "group_deluxe"},
    {"drawvsreal", "group_drawvsreal"},
}};

} // namespace

QString Group::localizationKeyForName(const QString &name) {
    // A linear, exact, case-sensitive match: "anim" gives "group_animations", while "animals"
    // matches only its own entry and "Anim" gives empty text.
    for (const auto &[groupName, key] : titleKeys) {
        if (name == QLatin1String(groupName))
            return QString::fromLatin1(key);
    }
    return {};
}

void Group::encodeWithCoder(platform::KeyedArchiver &coder) const {
    // Each template is wrapped as a CodablePtr so that the archiver encodes it as an object inside
    // the list.
    QVariantList templates;
    templates.reserve(m_templates.size());
    for (const auto &item : m_templates)
        templates.append(QVariant::fromValue<platform::CodablePtr>(item));

    coder.encodeObject(m_title, QStringLiteral("title"));
    coder.encodeObject(m_name, QStringLiteral("name"));
    coder.encodeObject(templates, QStringLiteral("templates"));
    // The count is stored as a 32-bit integer, and the group id as 64-bit.
    coder.encodeInt32(m_newTemplatesNumber, QStringLiteral("newTemplatesNumber"));
    coder.encodeInt64(m_groupId, QStringLiteral("groupId"));
    // The flag is stored as the integer 1 or 0, not as a boolean.
    coder.encodeInt32(m_local ? 1 : 0, QStringLiteral("isLocal"));
}

void Group::initWithCoder(platform::KeyedUnarchiver &coder) {
    m_title = ArchiveClasses::decodeText(coder, QStringLiteral("title"));
    m_name = ArchiveClasses::decodeText(coder, QStringLiteral("name"));
    // Templates are decoded as a list of Template objects under the same key they were written
    // with.
    m_templates = coder.decodeListOf<Template>(QStringLiteral("templates"));
    m_newTemplatesNumber = coder.decodeInt32(QStringLiteral("newTemplatesNumber"));
    // Written 64-bit, read back 32-bit and widened with its sign.
    m_groupId = coder.decodeInt32(QStringLiteral("groupId"));
    // Any nonzero value reads back as local.
    m_local = coder.decodeInt32(QStringLiteral("isLocal")) != 0;
}
