#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// A push-registration post: form fields "data" (the JSON of the device's parameters) and
// "sign" (HMAC-SHA1 of that JSON with the push secret, lower-case hex).
class PushForm {
public:
    // The parameters of a well-signed post; nothing with *why otherwise.
    static std::optional<QVariantMap> read(const QByteArray &body, const QString &secret,
                                           QString *why = nullptr);
};
