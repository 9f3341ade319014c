#pragma once

#include <QByteArray>
#include <QIODevice>

namespace platform {

// A request body that can be read once only. Qt sends a request again, unasked, when its
// connection closes before the answer; given this body it cannot rewind it and fails the
// request instead, so a request that must not be repeated never reaches a server twice.
class OneShotUploadDevice : public QIODevice {
    Q_OBJECT

public:
    explicit OneShotUploadDevice(const QByteArray &data, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_data;
    qint64 m_position = 0;
};

} // namespace platform
