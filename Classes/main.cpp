#include "ApplicationMain.h"
#include "Platform/Core/CommandLine.h"
#include "Platform/Core/ExitInsideEventLoop.h"
#include "Platform/Core/TerminationSignals.h"
#include "Platform/Services/WebEngineFlags.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Exit codes: 2 for a bad command line, 1 when the application cannot start.
constexpr int usageError = 2;
constexpr int startError = 1;

// Where the window could go: an X or Wayland display, or a platform named on purpose.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[]) {
    // Without a display the window system would abort the start; the offscreen platform still
    // answers --help and a bad option, and the start then says what is missing.
    const bool display = hasDisplay();
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Web banners share the window's GL contexts and need their engine's flags.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::WebEngineFlags::prepare();
    QApplication app(argc, argv);
    QTextStream errors(stderr);

    const platform::CommandLine commandLine(QCoreApplication::arguments());
    switch (commandLine.status()) {
    case platform::CommandLine::Status::Valid:
        break;
    case platform::CommandLine::Status::HelpRequested:
        QTextStream(stdout) << commandLine.helpText();
        return 0;
    case platform::CommandLine::Status::Invalid:
        errors << "kelvo: " << commandLine.errorText() << "\n\n" << commandLine.helpText();
        return usageError;
    }
    if (!display) {
        errors << "kelvo: there is no display to open the window on (neither DISPLAY nor "
                  "WAYLAND_DISPLAY is set); run it in a desktop session, or on a virtual "
                  "display: xvfb-run -a kelvo"
               << Qt::endl;
        return startError;
    }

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
