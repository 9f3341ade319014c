/*
 * Checks the request model ProcessInfo and its caricature subtype ProcessInfoCartoon. The tests
 * cover the method number and name each one reports, that a new request holds nothing, and that
 * setters keep their values unchanged. They also cover how caricature effect types map to display
 * names, including out-of-range types.
 */
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"

#include <QtTest>

#include <limits>
#include <memory>

class TestProcessInfo : public QObject {
    Q_OBJECT

private slots:
    void methodNames_data();
    void methodNames();
    void freshRequestIsEmpty();
    void keepsWhatItIsGiven();
    void effectNameByType_data();
    void effectNameByType();
};

void TestProcessInfo::methodNames_data() {
    QTest::addColumn<bool>("caricature");
    // Values passed to setUseMorphing in order; the last one decides.
    QTest::addColumn<QList<bool>>("morphing");
    QTest::addColumn<qint32>("method");
    QTest::addColumn<QString>("name");

    // A plain ProcessInfo reports method 1 and the name collage; a cartoon reports 0, and its name
    // changes to the animated form only while morphing is on.
    QTest::newRow("collage") << false << QList<bool>{} << 1 << "collage";
    QTest::newRow("caricature") << true << QList<bool>{} << 0 << "caricature";
    QTest::newRow("morphing") << true << QList<bool>{true} << 0 << "animated_caricature";
    QTest::newRow("morphing off again") << true << QList<bool>{true, false} << 0 << "caricature";
}

void TestProcessInfo::methodNames() {
    QFETCH(bool, caricature);
    QFETCH(QList<bool>, morphing);
    QFETCH(qint32, method);
    QFETCH(QString, name);

    // Held through the base type, so both kinds answer through the same calls.
    std::unique_ptr<ProcessInfo> info;
    if (caricature) {
        auto cartoon = std::make_unique<ProcessInfoCartoon>();
        for (bool value : morphing)
            cartoon->setUseMorphing(value);
        info = std::move(cartoon);
    } else {
        info = std::make_unique<ProcessInfo>();
    }
    QCOMPARE(info->method(), method);
    QCOMPARE(info->methodName(), name);
}

void TestProcessInfo::freshRequestIsEmpty() {
    const ProcessInfoCartoon cartoon;
    // Null, not merely empty: nothing has been set.
    QVERIFY(cartoon.templateName().isNull());
    QVERIFY(cartoon.cropRects().isEmpty());
    QVERIFY(cartoon.rotations().isEmpty());
    QVERIFY(cartoon.text().isNull());
    QVERIFY(!cartoon.isAnimated());
    QVERIFY(!cartoon.isCropPortrait());
    QVERIFY(!cartoon.isWaterMark());
    QCOMPARE(cartoon.cartoonEffectType(), 0);
    QVERIFY(!cartoon.useCartoon());
    QVERIFY(!cartoon.useMorphing());
}

void TestProcessInfo::keepsWhatItIsGiven() {
    ProcessInfo info;
    info.setTemplateName(QStringLiteral("Double Exposure"));
    // Crop rectangles are stored as strings and compared exactly, six decimals included.
    info.setCropRects({QStringLiteral("(0.000000,0.000000,1.000000,1.000000)"),
                       QStringLiteral("(0.100000,0.200000,0.900000,0.800000)")});
    info.setRotations({270.0, 90.0});
    info.setText(QStringLiteral("Happy birthday"));
    info.setAnimated(true);
    info.setWaterMark(true);

    // A quarter-turn rotation is kept as given, never folded to another value.
    QCOMPARE(info.rotations(), (QList<double>{270.0, 90.0}));
    QCOMPARE(info.cropRects().at(1), QStringLiteral("(0.100000,0.200000,0.900000,0.800000)"));
    QCOMPARE(info.templateName(), QStringLiteral("Double Exposure"));
    QCOMPARE(info.text(), QStringLiteral("Happy birthday"));
    QVERIFY(info.isAnimated());
    QVERIFY(info.isWaterMark());
    QVERIFY(!info.isCropPortrait());
    // Setting a template, text or flags does not change the method name.
    QCOMPARE(info.methodName(), QStringLiteral("collage"));
}

void TestProcessInfo::effectNameByType_data() {
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("name");

    // Indexed by type, 0 to 14.
    const char *const names[] = {"Random Combination", "Smile",     "Sad",        "Oops",
                                 "Squint Eyed",        "Troll",     "Wink",       "Flirt",
                                 "Offended",           "Alien",     "Martian",    "Bulb Head",
                                 "Tough Guy",          "Grotesque", "Fat-Cheeked"};
    // Rows are named by the type number, so row "5" expects "Troll".
    for (qint32 type = 0; type < 15; ++type)
        QTest::addRow("%d", type) << type << QString::fromLatin1(names[type]);
    // One past each end of the table and the extreme qint32 values must all give a null string.
    QTest::newRow("15") << 15 << QString();
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("lowest") << std::numeric_limits<qint32>::min() << QString();
    QTest::newRow("highest") << std::numeric_limits<qint32>::max() << QString();
}

void TestProcessInfo::effectNameByType() {
    QFETCH(qint32, type);
    QFETCH(QString, name);
    const QString answer = ProcessInfoCartoon::effectNameByType(type);
    QCOMPARE(answer, name);
    // QString comparison treats null and empty strings as equal, so nullness is checked
    // separately.
    QCOMPARE(answer.isNull(), name.isNull());
}

QTEST_GUILESS_MAIN(TestProcessInfo)
#include "tst_processinfo.moc"
