#include "ApplicationMain.h"
#include "Platform/Core/CommandLine.h"
#include "Platform/Core/ExitInsideEventLoop.h"
#include "Platform/Core/TerminationSignals.h"
#include "Platform/Services/WebEngineFlags.h"
#include "Platform/UI/DisplayProbe.h"

#include <QApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Exit codes: 2 for a bad command line, 1 when the application cannot start.
constexpr int usageError = 2;
constexpr int startError = 1;

} // namespace

int main(int argc, char *argv[]) {
    // Read before the window system is touched: help and a bad command line need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const platform::CommandLine commandLine(arguments);
    if (commandLine.status() != platform::CommandLine::Status::Valid) {
        // The usage line names the program the core application knows.
        const QCoreApplication core(argc, argv);
        if (commandLine.status() == platform::CommandLine::Status::HelpRequested) {
            QTextStream(stdout) << commandLine.helpText();
            return 0;
        }
        QTextStream(stderr) << "kelvo: " << commandLine.errorText() << "\n\n"
                            << commandLine.helpText();
        return usageError;
    }
    // Qt aborts when its display cannot be opened.
    platform::DisplayProbe display;
    if (const QString reason = display.unavailableReason(); !reason.isEmpty()) {
        QTextStream(stderr) << "kelvo: there is no display to open the window on (" << reason
                            << "); run it in a desktop session, or on a virtual display: "
                               "xvfb-run -a kelvo"
                            << Qt::endl;
        return startError;
    }
    // Web banners share the window's GL contexts and need their engine's flags.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::WebEngineFlags::prepare();
    QApplication app(argc, argv);
    display.release();
    QTextStream errors(stderr);

    ApplicationMain program;
    QString error;
    if (!program.start(commandLine, &error)) {
        errors << "kelvo: " << error << Qt::endl;
        return startError;
    }
    platform::TerminationSignals::install();
    platform::ExitInsideEventLoop::guard();
    const int status = app.exec();
    // Closing the window or a signal ends the loop: the application leaves as it would for
    // another one, still guarded, since leaving runs the loop a moment longer.
    program.leave();
    platform::ExitInsideEventLoop::release();
    return status;
}
