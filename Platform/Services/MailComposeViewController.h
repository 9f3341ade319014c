#pragma once

#include "Platform/UI/ViewController.h"

#include <QByteArray>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform {

class MailComposeViewControllerDelegate;

// A mail to be written, handed to the user's mail program (xdg-email) once the composer
// appears; the composer then shows that it was handed over and reports the outcome to its
// delegate. The desktop never tells whether the mail went out, so a hand-over is reported as
// Saved (the mail waits in the mail program), never as Sent. Main thread only.
class MailComposeViewController : public ViewController {
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

    // How long xdg-email may take to hand the mail over.
    static constexpr int handOverTimeoutMs = 15000;

    MailComposeViewController();
    ~MailComposeViewController() override;

    // A mail program is registered for "mailto" addresses.
    static bool canSendMail();

    // Not owned; it must outlive the composer's report or clear itself first.
    void setMailComposeDelegate(MailComposeViewControllerDelegate *delegate) {
        m_delegate = delegate;
    }
    MailComposeViewControllerDelegate *mailComposeDelegate() const { return m_delegate; }

    // Addresses that could pass for an option of the mail tool are dropped.
    void setToRecipients(const QStringList &recipients);
    QStringList toRecipients() const { return m_recipients; }
    void setSubject(const QString &subject) { m_subject = subject; }
    QString subject() const { return m_subject; }
    // Only plain text reaches the mail program; an HTML body is sent as its text.
    void setMessageBody(const QString &body, bool isHTML);
    QString messageBody() const { return m_body; }
    // One attachment; a later one replaces it. The file name is kept only when it is a plain
    // name (no folders).
    void addAttachmentData(const QByteArray &data, const QString &mimeType,
                           const QString &fileName);
    QByteArray attachmentData() const { return m_attachment; }
    QString attachmentMimeType() const { return m_attachmentType; }
    QString attachmentFileName() const { return m_attachmentName; }

    // "MailAttachments" in the home root's temporary folder.
    static QString attachmentDirectory();
    // Removes the attachments of earlier runs' mails, which the mail program has long read;
    // called once at start-up, before any mail of this run.
    static void removeEarlierAttachments();

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    void handOver();
    void finish(Result result, const QString &error);

    MailComposeViewControllerDelegate *m_delegate = nullptr;
    QStringList m_recipients;
    QString m_subject;
    QString m_body;
    QByteArray m_attachment;
    QString m_attachmentType;
    QString m_attachmentName;
    QPointer<QProcess> m_process;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace platform
