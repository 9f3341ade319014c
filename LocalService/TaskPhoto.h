#pragma once

#include <QString>

// One photo item of a task: where the photo is, its crop text (empty for the whole photo),
// its place in the task and its clockwise turn in whole degrees.
struct TaskPhoto {
    QString url;
    QString rectf;
    int order = 0;
    int rotation = 0;
};
