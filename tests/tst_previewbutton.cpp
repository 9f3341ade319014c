/*
 * Drives PreviewButton with simulated touches from Finger inside a scrolling strip and checks what
 * its delegate hears. For each test, init builds a new window and strip, and addButton places one
 * button in it. The test then taps, drags or holds the button and compares the recorded delegate
 * calls. Cleanup hides the shared edit menu and destroys the window, so no state carries into the
 * next test or data row. Recorder keeps every call as text, so a whole sequence, including the
 * start and finish around each touch, compares in one step.
 */
#include "Finger.h"
#include "TestHome.h"

#include "Catalogue/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/LongPressGesture.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/ScrollView.h"
#include "Selection/PreviewButton.h"
#include "Selection/PreviewButtonDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using platform::Animation;

namespace {

// Writes each call as "name index" (or just the name).
class Recorder : public PreviewButtonDelegate {
public:
    void deleteImage(const Image &image, PreviewButton *, qint64 index) override {
        calls.append(QStringLiteral("delete %1 %2").arg(image.name()).arg(index));
    }
    void selectImage(const Image &image, PreviewButton *, qint64 index) override {
        calls.append(QStringLiteral("select %1 %2").arg(image.name()).arg(index));
    }
    void longPressActionForButton(PreviewButton *, const Image &image, qint64 index) override {
        calls.append(QStringLiteral("longPress %1 %2").arg(image.name()).arg(index));
    }
    void startActing() override { calls.append(QStringLiteral("start")); }
    void finishActing() override { calls.append(QStringLiteral("finish")); }

    QStringList calls;
};

// Hears only taps.
class TapsOnly : public PreviewButtonDelegate {
public:
    void selectImage(const Image &, PreviewButton *, qint64 index) override { taps.append(index); }
    // Collects the index of each selection; none of the other delegate calls is overridden here.
    QList<qint64> taps;
};

// Default image for addButton; its date is left default-constructed, and Recorder prints it by
// name.
const Image sample(QStringLiteral("sample_1.jpg"), {});

} // namespace

// QTest runs each private slot as a test and calls init before and cleanup after each one and
// after each data row.
class TestPreviewButton : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void looksAndBadge();
    void tapSelects_data();
    void tapSelects();
    void verticalDragDeletes_data();
    void verticalDragDeletes();
    void horizontalDragScrollsTheStrip();
    void emptyButtonOnlyActs();
    void heldPressAsksForTheMenuOnce();
    void partialDelegate();
    void withoutADelegateTouchesPassOn();
    void hiddenWhilePressedEndsTheActing_data();
    void hiddenWhilePressedEndsTheActing();
    void previewFades();

private:
    // Builds a button at (8, 8) in the strip with the given badge number, image and optional
    // delegate.
    PreviewButton *addButton(qint64 number, PreviewButtonDelegate *delegate,
                             const std::optional<Image> &image = sample);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QWidget> m_window;
    // Created in init as a child of m_window, so resetting the window frees it.
    platform::ScrollView *m_strip = nullptr;
    Recorder m_recorder;
};

void TestPreviewButton::init() {
    // Animations run in real time so previewFades can observe the preview in the middle of a fade.
    Animation::setInstant(false);
    m_home = std::make_unique<TestHome>();
    // Assigning a new Recorder empties the call list, so each test and data row starts from
    // nothing.
    m_recorder = Recorder();
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 200);
    m_strip = new platform::ScrollView(m_window.get());
    m_strip->setGeometry(0, 50, 320, 80);
    // The content is 1000 wide in a 320-wide view, which leaves up to 680 to scroll left; the drag
    // tests rely on that room.
    m_strip->setContentSize(QSizeF(1000, 80));
    m_window->show();
    // Touches only reach an exposed window, so every test waits for it before starting.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestPreviewButton::cleanup() {
    // The menu controller is shared across tests; a menu left visible would make later held
    // presses do nothing, as heldPressAsksForTheMenuOnce shows.
    platform::MenuController::shared().setMenuVisible(false, false);
    // Destroying the window also destroys the strip, which is its child.
    m_window.reset();
    m_home.reset();
}

PreviewButton *TestPreviewButton::addButton(qint64 number, PreviewButtonDelegate *delegate,
                                            const std::optional<Image> &image) {
    PreviewButton *button = PreviewButton::previewButton();
    button->move(8, 8);
    m_strip->addSubview(button);
    button->show();
    button->setImage(image);
    button->setNumber(number);
    // With no delegate, setDelegate is never called, and the button keeps its delegate-less state
    // that withoutADelegateTouchesPassOn checks.
    if (delegate)
        button->setDelegate(delegate);
    return button;
}

void TestPreviewButton::looksAndBadge() {
    PreviewButton *button = addButton(3, &m_recorder);
    // With a delegate set, the select button stays hidden; withoutADelegateTouchesPassOn expects
    // the opposite.
    QVERIFY(!button->selectButton()->isVisible());
    QVERIFY(button->numberView()->isVisible());
    QCOMPARE(button->orderLabel()->text(), QStringLiteral("3"));
    QVERIFY(!button->previewImage()->pixmap().isNull());
    QCOMPARE(Animation::alpha(button->previewImage()), 1.0);
    // A negative number hides the badge.
    button->setNumber(-1);
    QVERIFY(!button->numberView()->isVisible());
    // A fresh button's preview starts transparent.
    PreviewButton *fresh = PreviewButton::previewButton();
    QCOMPARE(Animation::alpha(fresh->previewImage()), 0.0);
    delete fresh;
}

void TestPreviewButton::tapSelects_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<qint64>("index");
    // The delegate receives the number minus one: 3 gives index 2, and -1 gives -2, so a button
    // without a badge still gets a shifted index.
    QTest::newRow("numbered 3") << qint64(3) << qint64(2);
    QTest::newRow("no badge") << qint64(-1) << qint64(-2);
}

void TestPreviewButton::tapSelects() {
    QFETCH(qint64, number);
    QFETCH(qint64, index);
    PreviewButton *button = addButton(number, &m_recorder);
    // The tap lands inside the button and must produce one start, one selection and one finish.
    Finger(button).tap({30, 30});
    QCOMPARE(m_recorder.calls,
             QStringList({"start", QStringLiteral("select sample_1.jpg %1").arg(index), "finish"}));
}

void TestPreviewButton::verticalDragDeletes_data() {
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("deletes");
    // Integer division; only a drag longer than this many points deletes, in either direction.
    const int third = PreviewButton::side / 3;
    QTest::newRow("a third up") << -third << false;
    QTest::newRow("more than a third up") << -(third + 2) << true;
    QTest::newRow("more than a third down") << third + 2 << true;
}

void TestPreviewButton::verticalDragDeletes() {
    QFETCH(int, dy);
    QFETCH(bool, deletes);
    PreviewButton *button = addButton(2, &m_recorder);
    // Exactly a third of 64 is not a whole point: the drag measures in whole points.
    const int start = 32;
    Finger(button).drag({30, start}, {30, start + dy});
    QStringList expected = {"start"};
    // Badge 2 gives index 1.
    if (deletes)
        expected.append(QStringLiteral("delete sample_1.jpg 1"));
    expected.append(QStringLiteral("finish"));
    QCOMPARE(m_recorder.calls, expected);
}

void TestPreviewButton::horizontalDragScrollsTheStrip() {
    PreviewButton *button = addButton(1, &m_recorder);
    // A mostly horizontal drag reports neither a delete nor a selection; only the start and finish
    // pair reaches the delegate.
    Finger(button).drag({50, 30}, {-150, 30}, 20, 16);
    QCOMPARE(m_recorder.calls, QStringList({"start", "finish"}));
    // The touches went on to the strip, which moved its content.
    QTRY_VERIFY(m_strip->contentOffset().x() > 50);
}

void TestPreviewButton::emptyButtonOnlyActs() {
    // Without an image, a tap, a delete-sized upward drag and a long press each produce only a
    // start and finish pair.
    PreviewButton *button = addButton(1, &m_recorder, std::nullopt);
    Finger(button).tap({30, 30});
    Finger(button).drag({30, 32}, {30, 0});
    Finger finger(button);
    finger.press({30, 30});
    // Held longer than the gesture's minimum, so a long press would fire if the button allowed
    // one.
    QTest::qWait(platform::LongPressGesture::minimumPressDurationMs + 200);
    finger.release();
    QCOMPARE(m_recorder.calls,
             QStringList({"start", "finish", "start", "finish", "start", "finish"}));
}

void TestPreviewButton::heldPressAsksForTheMenuOnce() {
    PreviewButton *button = addButton(4, &m_recorder);
    Finger finger(button);
    finger.press({30, 30});
    // Badge 4 gives index 3; the long press fires while the finger is still down.
    QTRY_VERIFY(m_recorder.calls.contains(QStringLiteral("longPress sample_1.jpg 3")));
    finger.release();
    // A held press is no tap.
    QCOMPARE(m_recorder.calls, QStringList({"start", "longPress sample_1.jpg 3", "finish"}));

    // While the edit menu shows, held presses do nothing.
    platform::MenuController &menu = platform::MenuController::shared();
    // Shows the shared menu pointing at this button; cleanup hides it again.
    menu.setMenuItems({{QStringLiteral("Delete"), {}}});
    menu.setTargetRect(button->rect(), button);
    menu.setMenuVisible(true, false);
    m_recorder.calls.clear();
    // Calls the long-press handler directly, bypassing the gesture, to show that the visible menu
    // alone blocks it.
    button->longPressAction();
    QVERIFY(m_recorder.calls.isEmpty());
}

void TestPreviewButton::partialDelegate() {
    TapsOnly taps;
    PreviewButton *button = addButton(5, &taps);
    // This upward drag would delete, but TapsOnly does not handle deletion, and the drag must not
    // count as a tap. Only the later tap records index 4 for badge 5.
    Finger(button).drag({30, 32}, {30, 0});
    Finger(button).tap({30, 30});
    QCOMPARE(taps.taps, QList<qint64>({4}));
}

void TestPreviewButton::withoutADelegateTouchesPassOn() {
    PreviewButton *alone = addButton(6, nullptr);
    // Without a delegate, the select button shows instead.
    QVERIFY(alone->selectButton()->isVisible());
    // With no delegate to reach, the tap must pass without effect.
    Finger(alone).tap({30, 30});
    // A drag across it scrolls the strip under it.
    Finger(alone).drag({50, 30}, {-150, 30}, 20, 16);
    QTRY_VERIFY(m_strip->contentOffset().x() > 50);
}

void TestPreviewButton::hiddenWhilePressedEndsTheActing_data() {
    QTest::addColumn<bool>("stripHidden");
    // False hides the button itself; true hides its parent strip, which hides the button with it.
    QTest::newRow("the button hidden") << false;
    QTest::newRow("its strip hidden") << true;
}

void TestPreviewButton::hiddenWhilePressedEndsTheActing() {
    QFETCH(bool, stripHidden);
    PreviewButton *button = addButton(2, &m_recorder);
    Finger finger(button);
    finger.press({30, 30});
    // Pressing alone starts the acting.
    QCOMPARE(m_recorder.calls, QStringList{"start"});
    // The touch is cancelled: the acting ends, and nothing is selected.
    if (stripHidden)
        m_strip->hide();
    else
        button->hide();
    QCOMPARE(m_recorder.calls, QStringList({"start", "finish"}));
    // Releasing after the cancel adds nothing: no selection and no second finish.
    finger.release();
    QCOMPARE(m_recorder.calls, QStringList({"start", "finish"}));
}

void TestPreviewButton::previewFades() {
    PreviewButton *button = addButton(1, &m_recorder);
    // The second argument requests an animated change.
    button->setImage(std::nullopt, true);
    // Still on show while it fades out, cleared at the end.
    QVERIFY(!button->previewImage()->pixmap().isNull());
    QTRY_VERIFY(button->previewImage()->pixmap().isNull());
    QCOMPARE(Animation::alpha(button->previewImage()), 0.0);

    button->setImage(sample, true);
    // Checked straight after the call, before the event loop turns, so the fade-in has only begun.
    QVERIFY(Animation::alpha(button->previewImage()) < 1.0);
    QTRY_COMPARE(Animation::alpha(button->previewImage()), 1.0);

    // An empty button clears at once.
    PreviewButton *empty = addButton(2, &m_recorder, std::nullopt);
    // There is nothing to fade, so the pixmap is already null without waiting.
    empty->setImage(std::nullopt, true);
    QVERIFY(empty->previewImage()->pixmap().isNull());
}

QTEST_MAIN(TestPreviewButton)
#include "tst_previewbutton.moc"
