/*
 * Checks platform::Device against what the running system reports about itself, plus a few locale
 * helpers. The machine name is compared with the output of the uname command. The system version
 * is compared with the os-release files, falling back to the kernel version. The locale helpers
 * run against tables of locale names. The first two tests read the live host, so they pass or skip
 * depending on it; each data row's locale text goes through QLocale before Device sees it.
 */
#include "Platform/Core/Device.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using platform::Device;

class TestDevice : public QObject {
    Q_OBJECT

private slots:
    void machineNameIsUnameMachine();
    void systemVersionIsTheReleaseVersion();
    void countryCodeOf_data();
    void countryCodeOf();
    void preferredLanguageOf_data();
    void preferredLanguageOf();
};

void TestDevice::machineNameIsUnameMachine() {
    QProcess uname;
    uname.start(QStringLiteral("uname"), {QStringLiteral("-m")});
    // Waits at most five seconds; a missing or failing uname skips the test rather than failing
    // it, because the comparison has no reference value without it.
    if (!uname.waitForFinished(5000) || uname.exitCode() != 0)
        QSKIP("uname(1) is not available");
    // The trailing newline of the command's output is trimmed before comparing.
    QCOMPARE(Device::machineName(), QString::fromUtf8(uname.readAllStandardOutput().trimmed()));
}

void TestDevice::systemVersionIsTheReleaseVersion() {
    QString versionId;
    // The first file that opens wins, even if it lacks a VERSION_ID line; the second path is read
    // only when the first cannot be opened.
    for (const QString &path :
         {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // Multiline mode anchors to a single line, and the capture drops optional surrounding
        // double quotes, so VERSION_ID="x" and VERSION_ID=x both yield x.
        static const QRegularExpression line(QStringLiteral("^VERSION_ID=\"?([^\"\\n]*)\"?$"),
                                             QRegularExpression::MultilineOption);
        versionId = line.match(QString::fromUtf8(file.readAll())).captured(1);
        break;
    }
    // Without a VERSION_ID the expected value becomes QSysInfo::kernelVersion(), so
    // Device::systemVersion() must apply the same fallback.
    const QString expected = versionId.isEmpty() ? QSysInfo::kernelVersion() : versionId;
    // Keeps the test from passing by comparing two empty strings.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(Device::systemVersion(), expected);
}

void TestDevice::countryCodeOf_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("language and territory") << "de_AT"
                                            << "AT";
    QTest::newRow("script in between") << "zh_Hant_TW"
                                       << "TW";
    // The C locale has no territory, so an empty code is expected instead of a default country.
    QTest::newRow("C locale has none") << "C"
                                       << "";
}

void TestDevice::countryCodeOf() {
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QCOMPARE(Device::countryCodeOf(QLocale(locale)), code);
}

void TestDevice::preferredLanguageOf_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("territory dropped") << "de_AT"
                                       << "de";
    QTest::newRow("script and territory dropped") << "zh_Hant_TW"
                                                  << "zh";
    QTest::newRow("plain language") << "fr"
                                    << "fr";
    // The C locale is expected to give "en", not "C" and not an empty string.
    QTest::newRow("C locale speaks English") << "C"
                                             << "en";
}

void TestDevice::preferredLanguageOf() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(Device::preferredLanguageOf(QLocale(locale)), language);
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
