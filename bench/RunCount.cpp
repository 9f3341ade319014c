/*
 * Reads the run count from the benches' command line, falling back to `fallback` with no
 * arguments.
 */
#include "RunCount.h"

#include <algorithm>
#include <cstdio>

std::optional<int> RunCount::fromArguments(const QStringList &arguments, int fallback,
                                           const char *program) {
    if (arguments.size() == 1)
        return fallback;
    if (arguments.size() == 3 && arguments.at(1) == QStringLiteral("--runs"))
        return std::max(1, arguments.at(2).toInt());
    std::fprintf(stderr, "usage: %s [--runs N]\n", program);
    return std::nullopt;
}
