#pragma once

#include "ScriptedResponse.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

// Scripted answers by request path, used in the order they were added. Safe to use from
// any thread.
class ResponseScript {
public:
    void add(const QString &path, const ScriptedResponse &response);
    // The answer for the next request to path, if one is scripted; counts it as used.
    std::optional<ScriptedResponse> take(const QString &path);
    void clear();

private:
    QMutex m_mutex;
    QHash<QString, QList<ScriptedResponse>> m_scripts;
};
