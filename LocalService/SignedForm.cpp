/*
 * HMAC-SHA1 signing in lower-case hex with the key taken as UTF-8, plus a byte comparison for
 * checking signatures.
 */
#include "SignedForm.h"

#include <QMessageAuthenticationCode>

QByteArray SignedForm::hmacSha1Hex(const QByteArray &data, const QString &key) {
    return QMessageAuthenticationCode::hash(data, key.toUtf8(), QCryptographicHash::Sha1).toHex();
}

bool SignedForm::sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
