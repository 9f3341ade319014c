#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The push token of this installation: random bytes made once and kept under the home root,
// and the text form in which token data is shown.
class DeviceToken {
public:
    static constexpr int length = 32;
    static const QString fileName;

    // The kept token, made (and kept) when there is none or the kept file is damaged;
    // nullopt with *error when it can be neither read nor kept.
    static std::optional<QByteArray> installationToken(QString *error = nullptr);
    // Lower-case hexadecimal in groups of four bytes between "<" and ">", e.g.
    // "<a1b2c3d4 e5f6a7b8>"; "<>" for no bytes.
    static QString description(const QByteArray &data);
};

} // namespace platform
