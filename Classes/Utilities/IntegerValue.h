#pragma once

#include <QVariant>

// The whole number a value of outside JSON stands for: a number cut toward zero, or the
// leading digits of a text ("4", " -2x", "4.5" give 4, -2, 4); anything else is 0.
class IntegerValue {
public:
    IntegerValue() = delete;

    // `absent` for an invalid (missing) value.
    static qint64 of(const QVariant &value, qint64 absent = 0);
};
