#pragma once

#include <QByteArray>
#include <QString>

// Checks of signed form posts: HMAC-SHA1 in lower-case hex, compared in constant time.
class SignedForm {
public:
    SignedForm() = delete;

    static QByteArray hmacSha1Hex(const QByteArray &data, const QString &key);
    // Compares in time that does not depend on where the texts differ.
    static bool sameBytes(const QByteArray &a, const QByteArray &b);
};
