/*
 * Turns a QVariant into a whole number according to its stored type. of picks the case and hands
 * doubles and texts to two helpers in the unnamed namespace, which clamp at the qint64 limits
 * instead of overflowing. Only an invalid variant gives the caller's default; a type not listed,
 * such as a list or a map, gives 0.
 */
#include "IntegerValue.h"

#include <QString>

#include <cmath>
#include <limits>

namespace {

// NaN has no whole number and gives 0. double(max) rounds up to 2^63, so values at or past ±2^63
// clamp, and trunc cuts toward zero: 4.9 gives 4 and -2.7 gives -2.
qint64 fromDouble(double number) {
    if (std::isnan(number))
        return 0;
    constexpr double largest = double(std::numeric_limits<qint64>::max());
    if (number >= largest)
        return std::numeric_limits<qint64>::max();
    if (number <= -largest)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

qint64 fromText(const QString &text) {
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    bool negative = false;
    // Only one sign is taken: in "--3" the second '-' ends the digits at once, giving 0.
    if (index < text.size() && (text.at(index) == u'-' || text.at(index) == u'+')) {
        negative = text.at(index) == u'-';
        ++index;
    }
    qint64 result = 0;
    for (; index < text.size() && text.at(index) >= u'0' && text.at(index) <= u'9'; ++index) {
        const int digit = text.at(index).unicode() - u'0';
        // Stops before result * 10 + digit passes the maximum. With result 922337203685477580,
        // digit 7 still fits, while digit 8 fails the test and the text clamps.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    // With no digits at all, as in "", "abc" or "-", result stays 0.
    return negative ? -result : result;
}

} // namespace

qint64 IntegerValue::of(const QVariant &value, qint64 absent) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return absent;
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QString:
        return fromText(value.toString());
    default:
        return 0;
    }
}
