/*
 * Builds the event log's query text. eventQuery first checks that the action needs no encoding,
 * then fills the pattern's placeholders in one pass with filled. It then either swaps the value
 * placeholder for the label's own parameters or drops it. labelParameters percent-encodes only the
 * text between a label's "&valueN=" markers, so those markers stay separate parameters. The label
 * goes in only after the single pass, so nothing it holds is ever read as a placeholder.
 */
#include "EventQuery.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// %e_value% has no entry in eventQuery's map, so filled leaves it in place for the label step or
// for removal.
const QString eventPattern = QStringLiteral(
    "e_category=%e_category%&e_action=%e_action%&e_value=%e_value%&session_idx=%session_key%"
    "&event_id=%e_event_id%");
// The leading "&" is part of the removed text, so a query without a label keeps single separators.
const QString valuePlaceholder = QStringLiteral("&e_value=%e_value%");

} // namespace

QString EventQuery::encoded(const QString &value) {
    // The result is pure ASCII, so fromLatin1 loses nothing. Example: "a b&c" gives "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString EventQuery::filled(const QString &pattern, const QHash<QString, QString> &values) {
    static const QRegularExpression placeholder(QStringLiteral("%[A-Za-z_]+%"));
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(pattern);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // A placeholder the map does not hold is skipped without moving `copied`, so it reaches
        // the result verbatim with the next slice. Example: "a=%x%&b=%y%" with only %x% = "1"
        // gives "a=1&b=%y%".
        const auto value = values.constFind(match.captured());
        if (value == values.constEnd())
            continue;
        result += pattern.mid(copied, match.capturedStart() - copied);
        result += *value;
        // The next slice starts just past this placeholder.
        copied = match.capturedEnd();
    }
    result += pattern.mid(copied);
    return result;
}

QString EventQuery::labelParameters(const QString &label) {
    static const QRegularExpression valuePart(QStringLiteral("&(value\\d+)="));
    // Lower-casing comes before matching, so "&Value2=" is found as "&value2=".
    const QString text = label.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    QString result = QStringLiteral("e_value=");
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = valuePart.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The text before a marker is encoded, so its own "&" and "=" become "%26" and "%3D".
        result += encoded(text.mid(copied, match.capturedStart() - copied));
        result += QLatin1Char('&') + match.captured(1) + QLatin1Char('=');
        copied = match.capturedEnd();
    }
    // With no marker the whole label is one value. Example: "A&B &value3=x" becomes
    // "a&b_&value3=x" and then "e_value=a%26b_&value3=x". An empty label gives "e_value=".
    result += encoded(text.mid(copied));
    return result;
}

bool EventQuery::isSendableAction(const QString &action) {
    // Anchored, and "+" needs at least one character, so an empty action fails. These are exactly
    // the characters percent-encoding leaves alone.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    return plain.match(action).hasMatch();
}

std::optional<QString> EventQuery::eventQuery(const QString &action,
                                              const std::optional<QString> &label,
                                              quint64 sessionId, quint32 eventId) {
    if (!isSendableAction(action))
        return std::nullopt;
    // Only the action goes in verbatim, and it holds no "%", so the label's placeholder is
    // still the only one left when the label goes in.
    QString query =
        filled(eventPattern, {{QStringLiteral("%e_category%"), QStringLiteral("common")},
                              {QStringLiteral("%e_action%"), action},
                              {QStringLiteral("%session_key%"), QString::number(sessionId)},
                              {QStringLiteral("%e_event_id%"), QString::number(eventId)}});
    if (label)
        query.replace(QStringLiteral("e_value=%e_value%"), labelParameters(*label));
    else
        query.remove(valuePlaceholder);
    // Example: action "open", no label, session 7, event 3 gives
    // "e_category=common&e_action=open&session_idx=7&event_id=3".
    return query;
}
