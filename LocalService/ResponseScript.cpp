/*
 * Keeps a queue of scripted answers for each request path, all behind one mutex. add appends to
 * the path's queue, take hands out the head and spends one of its uses, and clear drops every
 * queue.
 */
#include "ResponseScript.h"

void ResponseScript::add(const QString &path, const ScriptedResponse &response) {
    const QMutexLocker locker(&m_mutex);
    m_scripts[path].append(response);
}

std::optional<ScriptedResponse> ResponseScript::take(const QString &path) {
    const QMutexLocker locker(&m_mutex);
    const auto found = m_scripts.find(path);
    if (found == m_scripts.end())
        return std::nullopt;
    // A path is erased as soon as its queue empties, so any queue found here has a first entry.
    QList<ScriptedResponse> &queue = found.value();
    const ScriptedResponse next = queue.first();
    // A count of 0 never runs out, so that head stays until clear. A count of 3 becomes 2, while
    // the copy returned still says 3.
    if (next.times > 0) {
        if (next.times == 1)
            queue.removeFirst();
        else
            --queue.first().times;
        if (queue.isEmpty())
            m_scripts.erase(found);
    }
    return next;
}

void ResponseScript::clear() {
    const QMutexLocker locker(&m_mutex);
    m_scripts.clear();
}
