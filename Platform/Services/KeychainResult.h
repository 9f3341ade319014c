#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What a keychain operation answers: its status, the item's data for a read, and for a
// failure a short text that names the cause (never the item's data).
class KeychainResult {
public:
    enum class Status {
        Success,
        ItemNotFound,
        DuplicateItem,
        Failed,
    };

    static KeychainResult success(const QByteArray &data = {});
    static KeychainResult failure(Status status, const QString &errorText);

    Status status() const { return m_status; }
    bool isSuccess() const { return m_status == Status::Success; }
    QByteArray data() const { return m_data; }
    QString errorText() const { return m_errorText; }

private:
    KeychainResult(Status status, const QByteArray &data, const QString &errorText);

    Status m_status;
    QByteArray m_data;
    QString m_errorText;
};

} // namespace platform
