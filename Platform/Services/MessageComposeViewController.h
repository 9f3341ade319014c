#pragma once

#include "Platform/UI/ViewController.h"

#include <QString>
#include <QUrl>

namespace platform {

class MessageComposeViewControllerDelegate;

// A text message, handed to the desktop's handler of "sms" addresses once the composer
// appears. A desktop without one cannot send text messages. The handler never says whether
// the message went out, so a hand-over is reported as Cancelled (nothing to tell the user),
// never as Sent; a hand-over the desktop refuses is Failed. Main thread only.
class MessageComposeViewController : public ViewController {
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Sent = 1, Failed = 2 };

    static bool canSendText();

    // Not owned; it must outlive the composer's report.
    void setMessageComposeDelegate(MessageComposeViewControllerDelegate *delegate) {
        m_delegate = delegate;
    }
    MessageComposeViewControllerDelegate *messageComposeDelegate() const { return m_delegate; }

    void setBody(const QString &body) { m_body = body; }
    QString body() const { return m_body; }

    // "sms:?body=..." with the body encoded as a query value.
    QUrl messageUrl() const;

protected:
    void viewDidAppear(bool animated) override;

private:
    MessageComposeViewControllerDelegate *m_delegate = nullptr;
    QString m_body;
    bool m_started = false;
};

} // namespace platform
