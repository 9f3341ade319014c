#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in, inside this process, for the desktop's handler of one URL scheme: every URL of
// that scheme handed to QDesktopServices (by the application or by the web engine) is noted
// here and goes nowhere. Main thread.
class SchemeHandlerSpy : public QObject {
    Q_OBJECT

public:
    explicit SchemeHandlerSpy(const QString &scheme);
    ~SchemeHandlerSpy() override;
    SchemeHandlerSpy(const SchemeHandlerSpy &) = delete;
    SchemeHandlerSpy &operator=(const SchemeHandlerSpy &) = delete;

    QList<QUrl> received() const { return m_received; }

public slots:
    void receive(const QUrl &url);

private:
    QString m_scheme;
    QList<QUrl> m_received;
};
