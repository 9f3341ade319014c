#pragma once

#include <QtGlobal>

// The process's memory as the kernel counts it.
class ResidentMemory {
public:
    ResidentMemory() = delete;

    // Resident set size in KiB (VmRSS); 0 when it cannot be read.
    static qint64 currentKiB();
};
