#pragma once

#include <QString>

#include <optional>

namespace platform {

// The user's preferred languages as the system lists them, first the one to show.
class PreferredLanguages {
public:
    PreferredLanguages() = delete;

    // The first language as a language tag with its parts, e.g. "en-GB" or "zh-Hans-CN";
    // "en" when the system names none (the C locale).
    static QString first();
    // From now on first() answers `language`; std::nullopt puts the system's answer back.
    static void setFirstForTesting(const std::optional<QString> &language);
};

} // namespace platform
