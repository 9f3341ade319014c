#pragma once

#include <QList>

// The event log. For now it keeps the two template lists: templates whose photo screen
// was opened and not yet processed ("watchedTemplates"), and templates processed
// ("processedTemplates"). Both persist as property-list arrays in the documents folder and
// are read from there on first use. Safe to call from any thread.
class TWAnalitic {
public:
    TWAnalitic() = delete;

    // Adds the id to the watched list, unless it is there or already processed.
    static void watchTemplateById(qint64 templateId);
    // Moves the id from the watched list, when there, to the processed list.
    static void processTemplateById(qint64 templateId);

    static QList<qint64> watchedTemplates();
    static QList<qint64> processedTemplates();

    // Reads both lists from their files again, replacing the lists in memory. A missing
    // file gives an empty list; a file that is not an array of integers leaves that list
    // unavailable for the process, so nothing is recorded in it and the file is kept.
    static void loadTemplateLists();
    // Writes the available lists to their files atomically; false when a write failed.
    static bool saveTemplateLists();
};
