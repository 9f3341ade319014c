#pragma once

#include <QStringList>

#include <optional>

// The command line the benches share: nothing, or "--runs N".
class RunCount {
public:
    RunCount() = delete;

    // The number of runs asked for (at least 1), `fallback` when none is; nothing, after a
    // usage line on stderr naming `program`, for any other command line.
    static std::optional<int> fromArguments(const QStringList &arguments, int fallback,
                                            const char *program);
};
