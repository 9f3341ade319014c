/*
 * Tests the animated image view by feeding it GIF data built in memory from frames of distinct
 * flat colours, so the frame on show can be told apart by a single pixel. The view is expected to
 * play only while shown, loop back to frame 0 after the last frame, and stand still on
 * single-frame or still-image data. It is also expected to clear itself completely when given data
 * that does not decode. frameChanged carries the new frame number, which the loop test records
 * together with the colour read at that moment.
 */
#include "Effects/GifWriter.h"
#include "Platform/UI/AnimatedImageView.h"
#include "Platform/UI/Image.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

using platform::AnimatedImageView;

namespace {

// Frame i is filled with colours[i % 3], so a frame number maps back to a colour.
const QList<QColor> colours{QColor(230, 40, 40), QColor(40, 200, 60), QColor(40, 60, 230)};

// Frames of plain colours, 60 ms each.
QByteArray gif(int count) {
    QList<QImage> frames;
    QList<int> delays;
    for (int index = 0; index < count; ++index) {
        QImage frame(QSize(64, 48), QImage::Format_RGB32);
        frame.fill(colours.at(index % colours.size()));
        frames.append(frame);
        delays.append(60);
    }
    return kelvoservice::GifWriter::encode(frames, delays);
}

// Accepts differences under 12 per channel, so small shifts from encoding still match.
bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

QColor shownColour(const AnimatedImageView &view) {
    // Reads the pixel at (10,10), well inside the 64x48 frame, where every frame shows its flat
    // colour.
    return view.pixmap().toImage().pixelColor(10, 10);
}

} // namespace

class TestAnimatedImageView : public QObject {
    Q_OBJECT

private slots:
    void playsItsFramesInALoop();
    void pausesWhileHidden();
    void stillData_data();
    void stillData();
    void badData();
};

void TestAnimatedImageView::playsItsFramesInALoop() {
    QWidget window;
    window.resize(200, 200);
    auto *view = new AnimatedImageView(&window);
    view->setGeometry(0, 0, 64, 48);
    const QByteArray data = gif(3);
    QVERIFY(view->setAnimationData(data));
    QCOMPARE(view->frameCount(), 3);
    QCOMPARE(view->animationData(), data);
    // Not shown yet: the first frame stands still.
    QVERIFY(!view->isAnimating());
    // Before the view is shown, the first frame is already decoded into the pixmap.
    QVERIFY(near(shownColour(*view), colours.at(0)));

    QSignalSpy frames(view, &AnimatedImageView::frameChanged);
    QList<QColor> seen;
    connect(view, &AnimatedImageView::frameChanged, view,
            [view, &seen] { seen.append(shownColour(*view)); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isAnimating());
    // Round and round: after the last frame comes the first again.
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 5, 20000);
    QList<int> numbers;
    for (const QList<QVariant> &frame : frames)
        numbers.append(frame.first().toInt());
    // Finds the first change to the last frame, 2, and requires the change after it to be frame 0.
    const int first = numbers.indexOf(2);
    QVERIFY(first >= 0 && first + 1 < numbers.size());
    QCOMPARE(numbers.at(first + 1), 0);
    for (int index = 0; index < numbers.size(); ++index)
        QVERIFY(near(seen.at(index), colours.at(numbers.at(index))));
}

void TestAnimatedImageView::pausesWhileHidden() {
    QWidget window;
    auto *view = new AnimatedImageView(&window);
    QVERIFY(view->setAnimationData(gif(2)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(view->isAnimating());
    view->hide();
    // Hiding the view alone stops it, even though its window stays shown.
    QVERIFY(!view->isAnimating());
    const int frame = view->currentFrameNumber();
    QSignalSpy frames(view, &AnimatedImageView::frameChanged);
    // For 300 ms no frame changes, and the frame number stays where it was.
    QVERIFY(!frames.wait(300));
    QCOMPARE(view->currentFrameNumber(), frame);
    view->show();
    QVERIFY(view->isAnimating());
    // Shown again, the view resumes and changes frame within five seconds.
    QVERIFY(frames.wait(5000));
}

void TestAnimatedImageView::stillData_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one-frame GIF") << gif(1);
    QImage still(QSize(64, 48), QImage::Format_RGB32);
    still.fill(colours.at(0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A PNG of the first colour is a still image that must give one frame.
    still.save(&buffer, "PNG");
    QTest::newRow("PNG") << png;
}

void TestAnimatedImageView::stillData() {
    QFETCH(QByteArray, data);
    QWidget window;
    auto *view = new AnimatedImageView(&window);
    QVERIFY(view->setAnimationData(data));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->frameCount(), 1);
    QVERIFY(!view->isAnimating());
    QVERIFY(near(shownColour(*view), colours.at(0)));
}

void TestAnimatedImageView::badData() {
    AnimatedImageView view;
    QVERIFY(view.setAnimationData(gif(3)));
    // New data that does not decode leaves nothing of the old.
    QVERIFY(!view.setAnimationData(QByteArray("GIF89a and then nothing")));
    QCOMPARE(view.frameCount(), 0);
    QVERIFY(view.pixmap().isNull());
    QVERIFY(view.animationData().isEmpty());
    QCOMPARE(view.currentFrameNumber(), -1);
    // Empty data is refused too, and nothing animates.
    QVERIFY(!view.setAnimationData({}));
    QVERIFY(!view.isAnimating());
}

QTEST_MAIN(TestAnimatedImageView)
#include "tst_uianimatedimageview.moc"
