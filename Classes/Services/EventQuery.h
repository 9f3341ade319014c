#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The query texts the event log sends. Every outside value is percent-encoded, so a "&",
// "#", "%", space or non-ASCII character in it can neither end the query early nor add a
// parameter of its own.
class EventQuery {
public:
    EventQuery() = delete;

    // The value percent-encoded: everything but letters, digits and "-._~".
    static QString encoded(const QString &value);

    // Replaces every "%name%" placeholder of the pattern that `values` holds by its value, in
    // one pass, so text put in by a value is never taken for a placeholder. Values are used as
    // they are: callers encode them.
    static QString filled(const QString &pattern, const QHash<QString, QString> &values);

    // The label as sent: lower-cased with every space as "_", and split at its "&valueN="
    // parts, which become parameters of their own. Each value is encoded; the result starts
    // with "e_value=" and holds "&valueN=" for each part.
    static QString labelParameters(const QString &label);

    // Whether the action can go into the query as it is: non-empty and made of letters,
    // digits and "-._~" only. Actions are the application's own words and are sent
    // unchanged, so any other one would break the address and is not sent.
    static bool isSendableAction(const QString &action);

    // "e_category=common&e_action=...&e_value=...&session_idx=...&event_id=..."; without a
    // label the "e_value" parameter is left out. Nothing when the action is not sendable.
    static std::optional<QString> eventQuery(const QString &action,
                                             const std::optional<QString> &label, quint64 sessionId,
                                             quint32 eventId);
};
