/*
 * Collects recipients, a plain-text body and one attachment. On the first appearance of its view
 * it writes the attachment into a folder under the home root's temporary directory and hands
 * everything to the xdg-email tool as separate process arguments. The outcome comes back through
 * the process's signals, or through a kill when time runs out, and is reported only once, to the
 * status label and to the delegate. The destructor stops a process that is still running.
 */
#include "MailComposeViewController.h"

#include "MailComposeViewControllerDelegate.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"
#include "UrlHandlers.h"

#include <QDir>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QtDebug>

namespace platform {

namespace {

const QLatin1String attachmentFolderName("MailAttachments");

// A file name without folders, so the attachment stays in its own folder.
bool isPlainFileName(const QString &name) {
    // For example, "../x" contains a slash and is replaced by "attachment"; ".." on its own is
    // rejected too.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\0'));
}

} // namespace

MailComposeViewController::MailComposeViewController() = default;

MailComposeViewController::~MailComposeViewController() {
    if (m_process) {
        // The process is disconnected first, so the finish that the kill causes does not reach an
        // object being destroyed; the wait is capped at one second.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool MailComposeViewController::canSendMail() {
    return UrlHandlers::canOpenUrl(QUrl(QStringLiteral("mailto:")));
}

void MailComposeViewController::setToRecipients(const QStringList &recipients) {
    m_recipients.clear();
    for (const QString &address : recipients) {
        // An address that starts with '-' would be read by the tool as an option, so it is
        // dropped, as are empty ones.
        if (!address.isEmpty() && !address.startsWith(QLatin1Char('-')))
            m_recipients.append(address);
    }
}

void MailComposeViewController::setMessageBody(const QString &body, bool isHTML) {
    // HTML is reduced to its text, because the body is passed on as plain text.
    m_body = isHTML ? QTextDocumentFragment::fromHtml(body).toPlainText() : body;
}

void MailComposeViewController::addAttachmentData(const QByteArray &data, const QString &mimeType,
                                                  const QString &fileName) {
    // There is only one attachment, so a later call replaces it. The name is never empty after
    // this, which is how handOver tells that an attachment is set.
    m_attachment = data;
    m_attachmentType = mimeType;
    m_attachmentName = isPlainFileName(fileName) ? fileName : QStringLiteral("attachment");
}

QString MailComposeViewController::attachmentDirectory() {
    return QDir(HomeRoot::temporaryDirectory()).filePath(attachmentFolderName);
}

void MailComposeViewController::removeEarlierAttachments() {
    HomeRoot::removeTemporaryFolder(attachmentFolderName, "attachments of earlier mails");
}

void MailComposeViewController::loadView() {
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *label = new QLabel(tr("The mail opens in your mail program."), view);
    label->setObjectName(QStringLiteral("mailComposeStatus"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    setView(view);
}

void MailComposeViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The hand-over happens once, however often the view appears again.
    if (!m_started) {
        m_started = true;
        handOver();
    }
}

void MailComposeViewController::handOver() {
    QStringList arguments{QStringLiteral("--utf8")};
    if (!m_subject.isEmpty())
        arguments << QStringLiteral("--subject") << m_subject;
    if (!m_body.isEmpty())
        arguments << QStringLiteral("--body") << m_body;
    if (!m_attachmentName.isEmpty()) {
        const QString folder = attachmentDirectory();
        const QString path = QDir(folder).filePath(m_attachmentName);
        QString error;
        if (!QDir().mkpath(folder) || !AtomicFileWriter::writeFile(path, m_attachment, &error)) {
            // A failed mkpath leaves no error text, so the generic message covers that case.
            finish(Failed, error.isEmpty() ? tr("The attachment could not be written.") : error);
            return;
        }
        arguments << QStringLiteral("--attach") << path;
    }
    arguments << m_recipients;

    // Each value is one argument of its own: no shell reads them.
    auto *process = new QProcess(this);
    m_process = process;
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failed start finishes here; a crash or a kill also ends in finished, which
        // reports it.
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            finish(Failed, tr("No mail program could be started."));
        }
    });
    connect(process, &QProcess::finished, this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status == QProcess::NormalExit && exitCode == 0) {
                    finish(Saved, QString());
                    return;
                }
                // The tool's last word says why, e.g. that no mail program is set up.
                const QList<QByteArray> lines =
                    process->readAllStandardError().trimmed().split('\n');
                // For example, stderr "warning\nno mailer\n" trims to two lines and gives "no
                // mailer"; the text is capped at 200 characters.
                const QString why = QString::fromLocal8Bit(lines.last()).left(200);
                finish(Failed, why.isEmpty() ? tr("The mail program did not take the mail.") : why);
            });
    // The process is the timer's context, so once the process is deleted the timer no longer
    // fires; a kill ends in finished with a crash, which is reported as Failed.
    QTimer::singleShot(handOverTimeoutMs, process, [process] {
        qWarning("MailComposeViewController: xdg-email did not finish in time");
        process->kill();
    });
    process->start(QStringLiteral("xdg-email"), arguments);
}

void MailComposeViewController::finish(Result result, const QString &error) {
    // Only the first outcome counts; a later signal changes neither the label nor the delegate.
    if (m_finished)
        return;
    m_finished = true;
    if (result == Failed)
        qWarning("MailComposeViewController: %s", qPrintable(error));
    // The label is found by the object name that loadView gave it.
    if (auto *label = view()->findChild<QLabel *>(QStringLiteral("mailComposeStatus")))
        label->setText(result == Saved ? tr("The mail is in your mail program.")
                                       : tr("The mail could not be handed to a mail program."));
    if (m_delegate)
        m_delegate->mailComposeControllerDidFinish(this, result, error);
}

} // namespace platform
