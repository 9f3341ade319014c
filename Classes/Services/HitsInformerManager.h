#pragma once

#include <QtGlobal>

// Counts numbered events at the outside hit counter: one GET of "/log.php?id=<event>&r=<n>"
// below the counter's base address, r drawn from rand(). Hits go out on one queue shared
// by all of them; the answer is never looked at and a hit that fails is lost.
class HitsInformerManager {
public:
    HitsInformerManager() = delete;

    // From any thread; returns at once.
    static void sendNotificationWithId(qint64 eventId);
};
