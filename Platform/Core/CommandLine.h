#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Reads "--name VALUE" and "--name=VALUE" options from the program's arguments.
class CommandLine {
public:
    // The option's value (the last one when given more than once); nullopt when it is absent
    // or, with *error set, when it is given without a value. Arguments after "--" are not
    // options.
    static std::optional<QString> optionValue(const QStringList &arguments, const QString &name,
                                              QString *error = nullptr);
};

} // namespace platform
