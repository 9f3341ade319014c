/*
 * Starts xdg-open on an address as a child owned by the application object and returns at once.
 * Two handlers report later failures: one for a process that could not start, and one for a run
 * ending in a crash or a nonzero exit code. Each handler frees the process and shows an alert
 * naming the address. The return value reflects only a start failure that is already known when
 * start() returns.
 */
#include "DesktopUrlOpener.h"

#include "Platform/UI/AlertView.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>

namespace platform {

bool DesktopUrlOpener::open(const QUrl &url) {
    // Parenting it to the application object lets it outlive this call, since the handlers free it
    // later.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, url](QProcess::ProcessError error) {
                         // A crash also ends in finished, which reports it, so handling it here
                         // too would show two alerts.
                         if (error != QProcess::FailedToStart)
                             return;
                         qWarning("DesktopUrlOpener: xdg-open could not be started: %s",
                                  qPrintable(process->errorString()));
                         process->deleteLater();
                         reportUnopened(url);
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, url](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0)
                             return;
                         // Its last line says why ("no method available for opening ...").
                         const QByteArray said =
                             process->readAllStandardError().trimmed().split('\n').last();
                         qWarning("DesktopUrlOpener: xdg-open opened nothing (exit %d): %s",
                                  exitCode, said.left(300).constData());
                         reportUnopened(url);
                     });
    // The address is one argument of its own: no shell reads it.
    process->start(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    // False only when the process is not running and its recorded error is a start failure; a
    // process still running, or one that has already ended, counts as handed off.
    return process->state() != QProcess::NotRunning || process->error() != QProcess::FailedToStart;
}

void DesktopUrlOpener::reportUnopened(const QUrl &url) {
    auto *alert =
        new AlertView(QCoreApplication::translate("DesktopUrlOpener", "Cannot Open"),
                      QCoreApplication::translate("DesktopUrlOpener",
                                                  "No application could open this address:\n%1")
                          .arg(url.toString()),
                      QCoreApplication::translate("DesktopUrlOpener", "OK"));
    alert->show();
}

} // namespace platform
