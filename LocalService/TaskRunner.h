#pragma once

#include "TaskWork.h"

#include <QString>

// Renders one task and writes its result and thumbnail into the results folder. Runs on a
// worker thread; touches nothing but its own files.
class TaskRunner {
public:
    struct Outcome {
        bool ok = false;
        // File names in the results folder: "<id>.jpg" or "<id>.gif", and "<id>_thumb.jpg".
        QString resultFile;
        QString thumbnailFile;
        QString error;
    };

    static Outcome run(const TaskWork &work, const QString &resultsDirectory,
                       const QString &requestId);
};
