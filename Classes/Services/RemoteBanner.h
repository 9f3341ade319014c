#pragma once

#include <QString>

// One banner of the remote configuration: its strategy (none when the configuration sent
// none), the count at which it first shows and its repeat period; a period below 1 turns
// the banner off.
struct RemoteBanner {
    QString strategy;
    qint64 startTime = -1;
    qint64 seqTime = -1;

    bool operator==(const RemoteBanner &) const = default;
};
