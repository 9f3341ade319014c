/*
 * Tests command-line handling in two ways. reading() parses argument lists with CommandLine and
 * compares its status, error text, help text and parsed values with each table row. program()
 * starts the program built alongside, found through ProgramFixture, with a scratch home and a
 * chosen display environment, and checks its exit code, standard output and standard error. In
 * those rows, help exits 0, a bad command line exits 2 with the usage after the error, and a
 * failure to start exits 1 with a message about the home folder, the settings file or the display.
 * FIFOs in the scratch home show that a settings path that is not a regular file is refused by
 * name.
 */
#include "ProgramFixture.h"

#include "Platform/Core/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using platform::CommandLine;
using platform::Device;
using Status = platform::CommandLine::Status;

// Lets Status be stored in a QVariant, so it can be a column of the data table.
Q_DECLARE_METATYPE(Status)

// The command line as read, and as the real kelvo program answers it.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void program_data();
    void program();
};

namespace {

// Gives the word the table rows use: an empty string for no idiom, tablet for Pad, and phone for
// any other idiom.
QString idiomName(std::optional<Device::Idiom> idiom) {
    if (!idiom)
        return QString();
    return *idiom == Device::Idiom::Pad ? QStringLiteral("tablet") : QStringLiteral("phone");
}

// A display number no X server answers on.
QString displayWithoutServer() {
    // Starts at 431 and skips numbers that have an X socket or lock file. For example, if
    // /tmp/.X11-unix/X431 exists and nothing is there for 432, the result is :432.
    int number = 431;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

} // namespace

void CommandLineTest::reading_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Status>("status");
    // For a valid line: idiom, home, settings, url, source application and "landscape" when
    // the tablet starts turned.
    QTest::addColumn<QStringList>("values");
    // For an invalid one: part of its error text.
    QTest::addColumn<QString>("error");

    // With no options every value is empty and the line is valid.
    QTest::newRow("nothing") << QStringList{"kelvo"} << Status::Valid
                             << QStringList{"", "", "", "", "", ""} << "";
    QTest::newRow("every option") << QStringList{"kelvo",
                                                 "--idiom",
                                                 "tablet",
                                                 "--home",
                                                 "/data/a",
                                                 "--settings",
                                                 "s.json",
                                                 "--url",
                                                 "fbkelvo://messenger/reply?x=1",
                                                 "--source-application",
                                                 "com.facebook.Messenger"}
                                  << Status::Valid << QStringList{"tablet",
                                                                  "/data/a",
                                                                  "s.json",
                                                                  "fbkelvo://messenger/reply?x=1",
                                                                  "com.facebook.Messenger",
                                                                  ""}
                                  << "";
    QTest::newRow("joined values")
        << QStringList{"kelvo", "--idiom=phone", "--home=/data/b", "--settings=t.json"}
        << Status::Valid << QStringList{"phone", "/data/b", "t.json", "", "", ""} << "";
    // A repeated option is not an error; the later value wins.
    QTest::newRow("the last of a repeated option")
        << QStringList{"kelvo", "--home=/data/c", "--home", "/data/d"} << Status::Valid
        << QStringList{"", "/data/d", "", "", "", ""} << "";
    QTest::newRow("tablet in landscape")
        << QStringList{"kelvo", "--idiom", "tablet", "--orientation", "landscape"} << Status::Valid
        << QStringList{"tablet", "", "", "", "", "landscape"} << "";
    // Portrait leaves landscape false, so the last value is empty. --orientation may come before
    // --idiom.
    QTest::newRow("tablet in portrait")
        << QStringList{"kelvo", "--orientation=portrait", "--idiom=tablet"} << Status::Valid
        << QStringList{"tablet", "", "", "", "", ""} << "";
    // Without --idiom tablet, landscape is refused.
    QTest::newRow("phone in landscape")
        << QStringList{"kelvo", "--orientation", "landscape"} << Status::Invalid << QStringList()
        << "needs '--idiom tablet'";
    QTest::newRow("another orientation")
        << QStringList{"kelvo", "--idiom", "tablet", "--orientation", "sideways"} << Status::Invalid
        << QStringList() << "portrait or landscape, not 'sideways'";
    QTest::newRow("help") << QStringList{"kelvo", "--help"} << Status::HelpRequested
                          << QStringList() << "";
    // A help flag gives HelpRequested even beside other valid options.
    QTest::newRow("short help, other options beside")
        << QStringList{"kelvo", "--idiom", "phone", "-h"} << Status::HelpRequested << QStringList()
        << "";
    QTest::newRow("unknown option") << QStringList{"kelvo", "--bogus"} << Status::Invalid
                                    << QStringList() << "Unknown option 'bogus'";
    // A word after a single dash is not read as the long option of that name.
    QTest::newRow("single-dash word") << QStringList{"kelvo", "-home", "/data/e"} << Status::Invalid
                                      << QStringList() << "Unknown options";
    QTest::newRow("an argument") << QStringList{"kelvo", "photo.jpg"} << Status::Invalid
                                 << QStringList() << "Unexpected argument 'photo.jpg'";
    // After -- every word is a plain argument, and plain arguments are refused.
    QTest::newRow("an option after --")
        << QStringList{"kelvo", "--", "--home", "/data/f"} << Status::Invalid << QStringList()
        << "Unexpected argument '--home'";
    QTest::newRow("no value, last") << QStringList{"kelvo", "--home"} << Status::Invalid
                                    << QStringList() << "Missing value after '--home'";
    // An empty value is refused whether it is joined with = or given separately.
    QTest::newRow("empty value, joined") << QStringList{"kelvo", "--settings="} << Status::Invalid
                                         << QStringList() << "'settings' needs a value";
    QTest::newRow("empty value, separate")
        << QStringList{"kelvo", "--source-application", ""} << Status::Invalid << QStringList()
        << "'source-application' needs a value";
    QTest::newRow("another idiom") << QStringList{"kelvo", "--idiom", "desktop"} << Status::Invalid
                                   << QStringList() << "phone or tablet, not 'desktop'";
    // Idiom values are matched with case: Tablet is not tablet.
    QTest::newRow("idiom in capitals") << QStringList{"kelvo", "--idiom", "Tablet"}
                                       << Status::Invalid << QStringList() << "phone or tablet";
    // A URL needs a scheme. Both a bare word and a URL that does not parse are refused.
    QTest::newRow("URL without a scheme")
        << QStringList{"kelvo", "--url", "reply"} << Status::Invalid << QStringList()
        << "an absolute URL, not 'reply'";
    QTest::newRow("malformed URL") << QStringList{"kelvo", "--url", "http://[::1"}
                                   << Status::Invalid << QStringList() << "an absolute URL";
}

void CommandLineTest::reading() {
    QFETCH(QStringList, arguments);
    QFETCH(Status, status);
    QFETCH(QStringList, values);
    QFETCH(QString, error);

    // An empty expected error is contained in any text, so rows without an error still pass the
    // contains check. The next check then requires the error text to be empty unless the status is
    // Invalid.
    const CommandLine commandLine(arguments);
    QCOMPARE(commandLine.status(), status);
    QVERIFY2(commandLine.errorText().contains(error), qPrintable(commandLine.errorText()));
    QCOMPARE(commandLine.errorText().isEmpty(), status != Status::Invalid);
    // The help text lists every option, whatever the row's outcome.
    for (const QString option : {"--idiom", "--home", "--settings", "--url", "--source-application",
                                 "--orientation", "--help"})
        QVERIFY2(commandLine.helpText().contains(option), qPrintable(option));
    // Parsed values are checked only for a valid line.
    if (status != Status::Valid)
        return;
    // Compared in the column order given above, with landscape last.
    QCOMPARE(
        QStringList({idiomName(commandLine.idiom()), commandLine.home(), commandLine.settingsFile(),
                     commandLine.url().toString(), commandLine.sourceApplication(),
                     commandLine.landscape() ? QStringLiteral("landscape") : QString()}),
        values);
}

// "HOME" stands for the child's scratch home; a run that would start is given a home it
// cannot. The display is the test's own (offscreen), none at all, or an X display that no
// server answers.
void CommandLineTest::program_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString offscreen = QStringLiteral("offscreen");
    const QString none;
    // Found once for the whole table, so every no-server row uses the same display.
    const QString noServer = displayWithoutServer();
    QTest::newRow("help") << QStringList{"--help"} << offscreen << 0 << "Usage: "
                          << "";
    QTest::newRow("short help") << QStringList{"-h"} << offscreen << 0 << "Usage: "
                                << "";
    QTest::newRow("help without a display") << QStringList{"--help"} << none << 0 << "Usage: "
                                            << "";
    QTest::newRow("help, no X server") << QStringList{"--help"} << noServer << 0 << "Usage: "
                                       << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << offscreen << 2 << ""
                                    << "kelvo: Unknown option 'bogus'.\n\nUsage: ";
    QTest::newRow("unknown option, no X server") << QStringList{"--bogus"} << noServer << 2 << ""
                                                 << "kelvo: Unknown option 'bogus'.\n\nUsage: ";
    QTest::newRow("another idiom")
        << QStringList{"--idiom", "desktop"} << offscreen << 2 << ""
        << "kelvo: Option 'idiom' takes phone or tablet, not 'desktop'.\n\nUsage: ";
    QTest::newRow("home without a folder") << QStringList{"--home"} << offscreen << 2 << ""
                                           << "kelvo: Missing value after '--home'.\n\nUsage: ";
    // A path naming a regular file cannot be the home folder.
    QTest::newRow("home that is a file")
        << QStringList{"--home", "HOME/file"} << offscreen << 1 << ""
        << "kelvo: cannot use HOME/file as the home folder: it is not a folder\n";
    // /proc exists as a folder but cannot be written to.
    QTest::newRow("home nobody writes to")
        << QStringList{"--home", "/proc"} << offscreen << 1 << ""
        << "kelvo: cannot use /proc as the home folder: it cannot be written to";
    QTest::newRow("settings file missing")
        << QStringList{"--home", "HOME/data", "--settings", "HOME/absent.json"} << offscreen << 1
        << ""
        << "kelvo: settings file HOME/absent.json does not exist\n";
    QTest::newRow("settings file a folder")
        << QStringList{"--home", "HOME/data", "--settings", "HOME"} << offscreen << 1 << ""
        << "kelvo: settings file HOME is a folder, not a regular file\n";
    QTest::newRow("settings file a FIFO")
        << QStringList{"--home", "HOME/data", "--settings", "HOME/fifo"} << offscreen << 1 << ""
        << "kelvo: settings file HOME/fifo is a FIFO, not a regular file\n";
    // Only --home is given, so the settings path checked is ServiceSettings.json inside that home,
    // which here is a FIFO.
    QTest::newRow("the home's settings file a FIFO")
        << QStringList{"--home", "HOME/fifo-home"} << offscreen << 1 << ""
        << "kelvo: settings file HOME/fifo-home/ServiceSettings.json is a FIFO, not a regular "
           "file\n";
    // HOME/data does not exist, yet the only error expected is about the display.
    QTest::newRow("no display") << QStringList{"--home", "HOME/data"} << none << 1 << ""
                                << "kelvo: there is no display to open the window on (neither "
                                   "DISPLAY nor WAYLAND_DISPLAY is set)";
    QTest::newRow("no X server") << QStringList{"--home", "HOME/data"} << noServer << 1 << ""
                                 << "kelvo: there is no display to open the window on (DISPLAY " +
                                        noServer + " cannot be opened)";
}

void CommandLineTest::program() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Fails early, printing the path, if the program binary is missing or cannot be run.
    QVERIFY2(QFileInfo(ProgramFixture::programPath()).isExecutable(),
             qPrintable(ProgramFixture::programPath()));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // An empty regular file for the row whose home is a file.
    QFile file(home.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // FIFOs nothing writes to: reading one would wait for ever.
    QVERIFY(QDir(home.path()).mkdir("fifo-home"));
    // One FIFO is named directly as the settings file; the other sits where a home's own settings
    // file is looked for.
    for (const QString name : {"fifo", "fifo-home/ServiceSettings.json"})
        QCOMPARE(::mkfifo(QFile::encodeName(home.filePath(name)).constData(), 0600), 0);
    // The scratch folder's path is known only now, so HOME in the arguments and in the expected
    // error text is replaced here.
    for (QString &argument : arguments)
        argument.replace("HOME", home.path());
    err.replace("HOME", home.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Anything the child finds through HOME then lands in the scratch folder.
    environment.insert(QStringLiteral("HOME"), home.path());
    // Without this variable the child has no session bus address from the test's environment.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Offscreen rows keep the test's own platform settings. Other rows remove every display
    // variable and, for the no-server rows, set DISPLAY to the unused number.
    if (display != QLatin1String("offscreen")) {
        for (const QString name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), display);
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(ProgramFixture::programPath(), arguments);
    // A guard against a start that goes on, not a measure of speed.
    const bool finished = child.waitForFinished(60000);
    // A child still running is killed, so reading its output and the checks below do not hang.
    if (!finished)
        child.kill();
    const QString standardOut = QString::fromUtf8(child.readAllStandardOutput());
    const QString standardError = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(finished, qPrintable(standardError));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);

    // An empty expected output means nothing at all may appear on standard output.
    if (out.isEmpty())
        QCOMPARE(standardOut, QString());
    else
        QVERIFY2(standardOut.startsWith(out), qPrintable(standardOut));
    // Every successful row is a help run, so the usage must list each option and no error line may
    // appear.
    if (exitCode == 0) {
        for (const QString option : {"--idiom <phone|tablet>", "--home <DIR>", "--settings <FILE>",
                                     "--url <URL>", "--source-application <NAME>", "-h, --help"})
            QVERIFY2(standardOut.contains(option), qPrintable(option));
        QVERIFY2(!standardError.contains(QStringLiteral("kelvo:")), qPrintable(standardError));
    } else {
        QVERIFY2(standardError.contains(err), qPrintable(standardError));
        // The usage follows a bad command line only.
        QCOMPARE(standardError.contains(QStringLiteral("Usage: ")), exitCode == 2);
    }
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
