/*
 * Builds keychain results only through two factories: a success carries data and no error text,
 * and a failure carries error text and no data.
 */
#include "KeychainResult.h"

namespace platform {

KeychainResult::KeychainResult(Status status, const QByteArray &data, const QString &errorText)
    : m_status(status), m_data(data), m_errorText(errorText) {}

KeychainResult KeychainResult::success(const QByteArray &data) {
    return KeychainResult(Status::Success, data, QString());
}

KeychainResult KeychainResult::failure(Status status, const QString &errorText) {
    Q_ASSERT(status != Status::Success);
    return KeychainResult(status, QByteArray(), errorText);
}

} // namespace platform
