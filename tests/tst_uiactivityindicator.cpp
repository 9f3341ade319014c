/*
 * Checks the activity indicator widget with Qt Test by placing it in a shown window and judging
 * what it draws from grabs of its pixels. Each data function feeds rows that QFETCH reads in the
 * matching test, so one test body runs once per row. The helpers turn a grab into an RGB32 image
 * and search it for a colour within a tolerance. This lets the tests compare frames and colours
 * without needing exact pixel values.
 */
#include "Platform/UI/ActivityIndicator.h"
#include "TestHome.h"

#include <QImage>
#include <QtTest>

using platform::ActivityIndicator;

namespace {

// What the user sees of the indicator: its pixels over a black window.
QImage seen(ActivityIndicator *indicator) {
    // Converting to RGB32 gives every grab the same pixel format, so two grabs differ under !=
    // only when their pixels differ, and pixelColor reads plain opaque colours.
    return indicator->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Returns true at the first pixel whose red, green and blue each lie within 29 of the wanted
// colour, and false for an empty image. For example, against white (255,255,255) a pixel of
// (230,240,250) counts, while (225,255,255) does not, since 30 is not below 30.
bool shows(const QImage &image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 30 &&
                std::abs(pixel.green() - colour.green()) < 30 &&
                std::abs(pixel.blue() - colour.blue()) < 30)
                return true;
        }
    }
    return false;
}

} // namespace

class TestUiActivityIndicator : public QObject {
    Q_OBJECT

private slots:
    void startAndStopFollowHidesWhenStopped_data();
    void startAndStopFollowHidesWhenStopped();
    void spinsWhileAnimating();
    void styleGivesSizeAndColour_data();
    void styleGivesSizeAndColour();

private:
    TestHome m_home;
};

void TestUiActivityIndicator::startAndStopFollowHidesWhenStopped_data() {
    QTest::addColumn<bool>("hidesWhenStopped");
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<bool>("visibleAfterStop");

    // Columns are hidesWhenStopped, visible before starting, and visible after stopping. With
    // hiding on, the indicator is expected to be hidden even before it has ever been started.
    QTest::newRow("hides when stopped") << true << false << false;
    QTest::newRow("stays when stopped") << false << true << true;
}

void TestUiActivityIndicator::startAndStopFollowHidesWhenStopped() {
    QFETCH(bool, hidesWhenStopped);
    QFETCH(bool, visibleBefore);
    QFETCH(bool, visibleAfterStop);

    QWidget window;
    window.resize(100, 100);
    auto *indicator = new ActivityIndicator(ActivityIndicator::Style::White, &window);
    indicator->setHidesWhenStopped(hidesWhenStopped);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Checked only after the window is exposed, because a child's isVisible is true only once its
    // parent is shown.
    QCOMPARE(indicator->isVisible(), visibleBefore);
    QVERIFY(!indicator->isAnimating());

    indicator->startAnimating();
    QVERIFY(indicator->isAnimating());
    QVERIFY(indicator->isVisible());

    indicator->stopAnimating();
    QVERIFY(!indicator->isAnimating());
    QCOMPARE(indicator->isVisible(), visibleAfterStop);

    // The owner may hide a running indicator itself; starting again shows it.
    indicator->startAnimating();
    indicator->hide();
    QVERIFY(indicator->isAnimating());
    // A second start on an indicator that is still animating must show it again when
    // hidesWhenStopped is set. With it unset, the owner's explicit hide is expected to stay.
    indicator->startAnimating();
    QCOMPARE(indicator->isVisible(), hidesWhenStopped);
}

void TestUiActivityIndicator::spinsWhileAnimating() {
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: black"));
    window.resize(100, 100);
    auto *indicator = new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, &window);
    indicator->setHidesWhenStopped(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Grabbed before starting: with hidesWhenStopped off the stopped indicator is visible, so any
    // later change in the grab comes from the animation.
    const QImage still = seen(indicator);
    indicator->startAnimating();
    // QTRY_VERIFY keeps processing events and retrying until a grab differs from the still one,
    // failing after its default timeout of five seconds.
    QTRY_VERIFY(seen(indicator) != still);
    QVERIFY(shows(seen(indicator), Qt::white));
}

void TestUiActivityIndicator::styleGivesSizeAndColour_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour");

    // The style travels as an int column and is cast back to the enum in the test body.
    QTest::newRow("white") << int(ActivityIndicator::Style::White) << QSize(20, 20)
                           << QColor(Qt::white);
    QTest::newRow("large white") << int(ActivityIndicator::Style::WhiteLarge) << QSize(37, 37)
                                 << QColor(Qt::white);
    // color() must return exactly (128,128,128) for Gray, while the pixel search accepts anything
    // within 29 per channel.
    QTest::newRow("gray") << int(ActivityIndicator::Style::Gray) << QSize(20, 20)
                          << QColor(128, 128, 128);
}

void TestUiActivityIndicator::styleGivesSizeAndColour() {
    QFETCH(int, style);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);

    QWidget window;
    window.setStyleSheet(QStringLiteral("background: black"));
    window.resize(100, 100);
    auto *indicator = new ActivityIndicator(ActivityIndicator::Style(style), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Started so the indicator draws; its size, colour and pixels are then read while it runs.
    indicator->startAnimating();

    QCOMPARE(indicator->size(), size);
    QCOMPARE(indicator->color(), colour);
    QVERIFY(shows(seen(indicator), colour));

    indicator->setColor(Qt::red);
    QVERIFY(shows(seen(indicator), Qt::red));
    // The old colour must be gone from every pixel, so setColor shows on the very next grab
    // without waiting for an animation tick.
    QVERIFY(!shows(seen(indicator), colour));
}

QTEST_MAIN(TestUiActivityIndicator)
#include "tst_uiactivityindicator.moc"
