#pragma once

#include <QByteArray>
#include <QHash>

#include <optional>

// An application/x-www-form-urlencoded body: "name=value&name=value". "+" reads as a space
// and "%XX" as its byte; a "%" that is not followed by two hexadecimal digits stays as it
// is, so text that a client left unencoded reads back unchanged.
class FormBody {
public:
    static FormBody parse(const QByteArray &body);
    static QByteArray decode(const QByteArray &text);

    bool contains(const QByteArray &name) const { return m_values.contains(name); }
    // The decoded value; a name given twice keeps its first value.
    std::optional<QByteArray> value(const QByteArray &name) const;

private:
    QHash<QByteArray, QByteArray> m_values;
};
