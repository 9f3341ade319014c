#pragma once

#include <QtGlobal>

// Where the catalogue records what the user did with a template: the event log's lists of the
// templates whose photo screen has opened and of those processed. The application delegate
// provides it, and the catalogue finds it as the application object's delegate, so that it
// never depends on the event log's class.
class CatalogueContext {
public:
    virtual ~CatalogueContext() = default;

    // Adds the id to the watched list, unless it is there or already processed.
    virtual void watchTemplateById(qint64 templateId) = 0;
    // Moves the id from the watched list, when there, to the processed list.
    virtual void processTemplateById(qint64 templateId) = 0;

    // The application delegate's context; null while the delegate provides none.
    static CatalogueContext *current();
};
