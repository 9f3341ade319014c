/*
 * Keeps two process-wide lists of template ids, watched and processed, in one lazily built struct
 * guarded by a single mutex. Every public call locks that mutex, and loadedLists then reads both
 * files on first use, while loadTemplateLists rereads them unconditionally. Each list is optional:
 * a missing file gives an empty list, and an unreadable or non-integer file gives nullopt. Calls
 * neither record into a nullopt list nor save it. Saving writes each present list as an XML
 * property-list array in the documents directory.
 */
#include "TWAnalitic.h"

#include "Core/HomeRoot.h"
#include "Core/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QVariantList>

#include <optional>

namespace {

const QString watchedFileName = QStringLiteral("watchedTemplates");
const QString processedFileName = QStringLiteral("processedTemplates");

using TemplateList = std::optional<QList<qint64>>;

// The loaded flag is kept apart from the lists because a list may be nullopt after a load; without
// the flag a broken file would be read again on every call.
struct TemplateLists {
    QMutex mutex;
    bool loaded = false;
    TemplateList watched;
    TemplateList processed;
};

// A function-local static is constructed once, on the first call, with thread-safe initialisation,
// so the mutex inside it exists before anyone locks it.
TemplateLists &lists() {
    static TemplateLists instance;
    return instance;
}

QString listPath(const QString &fileName) {
    return QDir(platform::HomeRoot::documentsDirectory()).filePath(fileName);
}

// Only integer types pass, so a stored real or a string such as "5" makes the whole list unusable.
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

TemplateList readList(const QString &fileName) {
    const QString path = listPath(fileName);
    if (!QFileInfo::exists(path))
        return QList<qint64>();
    QString error;
    const std::optional<QVariant> value = platform::PropertyList::readFile(path, &error);
    if (!value || value->typeId() != QMetaType::QVariantList) {
        qWarning("Template list %s is not a property-list array; it stays unused: %s",
                 qPrintable(fileName), qPrintable(error));
        return std::nullopt;
    }
    QList<qint64> ids;
    for (const QVariant &item : value->toList()) {
        if (!isInteger(item)) {
            qWarning("Template list %s holds a value that is not an integer; it stays unused",
                     qPrintable(fileName));
            return std::nullopt;
        }
        ids.append(item.toLongLong());
    }
    return ids;
}

bool writeList(const QString &fileName, const QList<qint64> &ids) {
    QVariantList array;
    array.reserve(ids.size());
    for (qint64 id : ids)
        array.append(id);
    QString error;
    // mkpath runs first so that a first write can succeed; when mkpath fails, error is still empty
    // in the warning.
    if (!QDir().mkpath(platform::HomeRoot::documentsDirectory()) ||
        !platform::PropertyList::writeFile(listPath(fileName), array,
                                           platform::PropertyList::Format::Xml, &error)) {
        qWarning("Template list %s not saved: %s", qPrintable(fileName), qPrintable(error));
        return false;
    }
    return true;
}

// Callers hold the mutex.
void loadLocked(TemplateLists &state) {
    state.watched = readList(watchedFileName);
    state.processed = readList(processedFileName);
    state.loaded = true;
}

// Callers hold lists().mutex; whichever public method comes first loads both lists.
TemplateLists &loadedLists() {
    TemplateLists &state = lists();
    if (!state.loaded)
        loadLocked(state);
    return state;
}

} // namespace

void TWAnalitic::watchTemplateById(qint64 templateId) {
    QMutexLocker locker(&lists().mutex);
    TemplateLists &state = loadedLists();
    // A processed id is never watched again: processTemplateById(5) then watchTemplateById(5)
    // leaves 5 only in processed.
    if (state.processed && state.processed->contains(templateId))
        return;
    if (state.watched && !state.watched->contains(templateId))
        state.watched->append(templateId);
}

void TWAnalitic::processTemplateById(qint64 templateId) {
    QMutexLocker locker(&lists().mutex);
    TemplateLists &state = loadedLists();
    if (state.watched)
        state.watched->removeAll(templateId);
    if (state.processed && !state.processed->contains(templateId))
        state.processed->append(templateId);
}

QList<qint64> TWAnalitic::watchedTemplates() {
    QMutexLocker locker(&lists().mutex);
    return loadedLists().watched.value_or(QList<qint64>());
}

QList<qint64> TWAnalitic::processedTemplates() {
    QMutexLocker locker(&lists().mutex);
    return loadedLists().processed.value_or(QList<qint64>());
}

void TWAnalitic::loadTemplateLists() {
    QMutexLocker locker(&lists().mutex);
    loadLocked(lists());
}

bool TWAnalitic::saveTemplateLists() {
    QMutexLocker locker(&lists().mutex);
    const TemplateLists &state = loadedLists();
    bool saved = true;
    if (state.watched)
        saved = writeList(watchedFileName, *state.watched) && saved;
    if (state.processed)
        saved = writeList(processedFileName, *state.processed) && saved;
    return saved;
}
