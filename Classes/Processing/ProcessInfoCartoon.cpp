/*
 * Caricature request model: its service method name follows the morphing flag, and effect types
 * map to display names.
 */
#include "ProcessInfoCartoon.h"

#include <array>

ProcessInfoCartoon::ProcessInfoCartoon() : ProcessInfo(0) {}

QString ProcessInfoCartoon::methodName() const {
    return m_useMorphing ? QStringLiteral("animated_caricature") : QStringLiteral("caricature");
}

QString ProcessInfoCartoon::effectNameByType(qint32 type) {
    static constexpr std::array<const char *, 15> names{
        "Random Combination", "Smile",     "Sad",         "Oops",
        "Squint Eyed",        "Troll",     "Wink",        "Flirt",
        "Offended",           "Alien",     "Martian",     "Bulb Head",
        "Tough Guy",          "Grotesque", "Fat-Cheeked",
    };
    // The table is bounds-checked: 0 gives "Random Combination", 14 gives "Fat-Cheeked", and 15 or
    // -1 gives an empty string.
    if (type < 0 || type >= qint32(names.size()))
        return {};
    return QString::fromLatin1(names[size_t(type)]);
}
