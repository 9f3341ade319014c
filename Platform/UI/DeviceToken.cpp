/*
 * Reads the installation's push token from a file in the preferences directory. When the file is
 * absent or holds the wrong number of bytes, it makes a fresh random token and writes it
 * atomically. It also formats token bytes as grouped hexadecimal.
 */
#include "DeviceToken.h"

#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <array>

namespace platform {

const QString DeviceToken::fileName = QStringLiteral("RemoteNotificationToken");

std::optional<QByteArray> DeviceToken::installationToken(QString *error) {
    const QString path = QDir(HomeRoot::preferencesDirectory()).filePath(fileName);
    QFile kept(path);
    if (kept.exists()) {
        if (!kept.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read the push token: %1").arg(kept.errorString());
            return std::nullopt;
        }
        // Reads one byte past length so that a file longer than the token counts as damaged
        // instead of being cut to fit.
        const QByteArray token = kept.read(length + 1);
        if (token.size() == length)
            return token;
        qWarning("DeviceToken: the kept token is damaged; a new one replaces it");
    }

    // length bytes as 32-bit words, eight of them for 32 bytes, filled from the system's random
    // generator.
    std::array<quint32, length / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray token(reinterpret_cast<const char *>(words.data()), length);
    QString reason;
    // When writing fails, the fresh token is dropped and nullopt returned, so a caller never uses
    // a token that would differ on the next run.
    if (!AtomicFileWriter::writeFile(path, token, &reason)) {
        if (error)
            *error = QStringLiteral("cannot keep the push token: %1").arg(reason);
        return std::nullopt;
    }
    return token;
}

QString DeviceToken::description(const QByteArray &data) {
    QString text = QStringLiteral("<");
    // Steps four bytes at a time; a trailing group may be shorter, e.g. five bytes give groups of
    // 8 and 2 hex digits.
    for (qsizetype i = 0; i < data.size(); i += 4) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(data.mid(i, 4).toHex());
    }
    return text + QLatin1Char('>');
}

} // namespace platform
