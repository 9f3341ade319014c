#pragma once

#include <QString>

namespace platform {
class KeyedUnarchiver;
}

// The application's archived classes and the checks their decoders share.
class ArchiveClasses {
public:
    // Registers "Group", "Template" and "TWSettings" for decoding; safe to call again.
    static void registerAll();

    // A text under key: empty when absent or nil; any other kind of value refuses the
    // archive, so a damaged catalogue fails as a whole instead of showing wrong data.
    static QString decodeText(platform::KeyedUnarchiver &coder, const QString &key);
};
