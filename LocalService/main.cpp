/*
 * Starts the local HTTP service and runs its event loop until SIGINT or SIGTERM, whose handler
 * quits the loop so main returns app.exec()'s result. It picks the offscreen Qt platform when none
 * is chosen and creates the signal watcher before anything else. It then parses and checks the
 * command line, points the home root at KELVO_HOME and loads the service settings. Finally it
 * builds LocalService, applies the options to it and starts it. Settings must be configured before
 * shared() is read, because the default port comes from them; the recorder file, catalogue and
 * minimum processing time are set before start().
 */
#include "LocalService.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Core/ServiceSettings.h"
#include "SignalWatcher.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Exit codes: 2 for a bad command line, 1 when the service cannot start.
constexpr int usageError = 2;
constexpr int startError = 1;
// Long enough for the application to show its progress while a task is rendered.
constexpr int defaultMinimumProcessingMs = 1500;

// Prints the message to stderr under the program's name, plus a help hint when asked, and returns
// code unchanged so a caller can write return fail(...) straight out of main.
int fail(int code, const QString &message, bool showHelpHint = false) {
    std::fprintf(stderr, "kelvo-service: %s\n", qPrintable(message));
    if (showHelpHint)
        std::fprintf(stderr, "Try 'kelvo-service --help'.\n");
    return code;
}

} // namespace

int main(int argc, char *argv[]) {
    // Captions are drawn with fonts, which need a GUI application; the service shows no
    // window, so it needs no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes after the QT_QPA_PLATFORM check because the platform plugin is chosen when the
    // application is constructed.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-service"));
    // Before any other thread exists, so that every thread keeps the stop signals blocked.
    SignalWatcher stopSignals;
    if (!stopSignals.isValid())
        return fail(startError, QStringLiteral("cannot watch SIGINT and SIGTERM"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local stand-in for Kelvo's web services, listening on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Service settings file (base addresses, ids and keys); default: the "
                       "application's own settings file."),
        QStringLiteral("FILE"));
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port to listen on, 0 for any free one; default: the port of the "
                       "processing service's base address."),
        QStringLiteral("N"));
    // Its default is the platform's writable app-local data folder, so value() never comes back
    // empty unless the user passes an empty DIR.
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Folder for the configuration file served and what the service keeps."),
        QStringLiteral("DIR"),
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Append every request received to FILE as a line of JSON."),
        QStringLiteral("FILE"));
    const QCommandLineOption catalogueOption(
        QStringLiteral("catalogue"),
        QStringLiteral("Catalogue whose templates the processing routes render; default: the "
                       "bundle's catalogue.json."),
        QStringLiteral("FILE"));
    // The default is given as text, so value() always yields a number to check even when the
    // option is absent.
    const QCommandLineOption minimumProcessingOption(
        QStringLiteral("min-processing-ms"),
        QStringLiteral("Least time a task is answered as in progress, in milliseconds "
                       "(default: %1).")
            .arg(defaultMinimumProcessingMs),
        QStringLiteral("MS"), QString::number(defaultMinimumProcessingMs));
    parser.addOptions({settingsOption, portOption, dataOption, recordOption, catalogueOption,
                       minimumProcessingOption});

    // Fails on unknown options or options missing their value; these exit with code 2 and the help
    // hint.
    if (!parser.parse(app.arguments()))
        return fail(usageError, parser.errorText(), true);
    // showHelp prints the help and ends the process itself with exit code 0.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return fail(
            usageError,
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()),
            true);

    QString error;
    // KELVO_HOME, like the application, decides where the user's settings file lives.
    platform::HomeRoot::setPath(qEnvironmentVariable("KELVO_HOME"));
    if (!platform::ServiceSettings::configure(parser.value(settingsOption), &error))
        return fail(startError, error);
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();

    quint16 port =
        quint16(settings.baseUrl(platform::ServiceSettings::Service::Processing).port(80));
    if (parser.isSet(portOption)) {
        bool ok = false;
        // toUInt rejects signs and non-digits; "70000" parses but fails the range check, while "0"
        // passes and asks for any free port.
        const uint value = parser.value(portOption).toUInt(&ok);
        if (!ok || value > 65535)
            return fail(usageError,
                        QStringLiteral("--port needs a number from 0 to 65535, not '%1'")
                            .arg(parser.value(portOption)),
                        true);
        port = quint16(value);
    }
    bool minimumOk = false;
    // "abc" fails to parse and "-5" is refused; "0" passes and means no minimum.
    const int minimumProcessingMs = parser.value(minimumProcessingOption).toInt(&minimumOk);
    if (!minimumOk || minimumProcessingMs < 0)
        return fail(usageError,
                    QStringLiteral("--min-processing-ms needs a number of 0 or more, not '%1'")
                        .arg(parser.value(minimumProcessingOption)),
                    true);
    // A relative DIR such as "out" is resolved against the current directory, so the printed path
    // is the one actually used.
    const QString dataDirectory = QDir(parser.value(dataOption)).absolutePath();

    LocalService service(settings, dataDirectory);
    service.setRequestLogging(true);
    service.tasks().setMinimumProcessingTime(minimumProcessingMs);
    if (parser.isSet(catalogueOption))
        service.setCatalogueFile(parser.value(catalogueOption));
    // The recorder is only given a file when --record is present; a file that cannot be set stops
    // startup with code 1.
    if (parser.isSet(recordOption) &&
        !service.recorder().setFile(parser.value(recordOption), &error))
        return fail(startError, error);
    // Starts only after every option has been applied to the service.
    if (!service.start(port, &error))
        return fail(startError, error);

    // Connected after a successful start, so a stop signal prints its number and quits the event
    // loop.
    QObject::connect(&stopSignals, &SignalWatcher::stopRequested, &app, [](int signalNumber) {
        std::printf("kelvo-service stopping on signal %d\n", signalNumber);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    // Prints service.port() rather than port, so with --port 0 the port actually bound is shown.
    std::printf("kelvo-service listening on http://127.0.0.1:%u (data: %s)\n",
                unsigned(service.port()), qPrintable(dataDirectory));
    std::fflush(stdout);
    return app.exec();
}
