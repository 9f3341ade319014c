#include "CommandLine.h"

namespace platform {

std::optional<QString> CommandLine::optionValue(const QStringList &arguments, const QString &name,
                                                QString *error) {
    const QString option = QStringLiteral("--") + name;
    const QString withValue = option + QLatin1Char('=');
    std::optional<QString> value;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (argument.startsWith(withValue)) {
            value = argument.mid(withValue.size());
        } else if (argument == option) {
            if (i + 1 >= arguments.size()) {
                if (error)
                    *error = QStringLiteral("option %1 needs a value").arg(option);
                return std::nullopt;
            }
            value = arguments.at(++i);
        }
    }
    if (value && value->isEmpty()) {
        if (error)
            *error = QStringLiteral("option %1 needs a value").arg(option);
        return std::nullopt;
    }
    return value;
}

} // namespace platform
