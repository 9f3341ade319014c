/*
 * Tests a long-press gesture and the shared edit menu by driving a simulated finger over a target
 * widget in a shown 320 x 480 window. init builds a fresh window and target for each test. cleanup
 * hides the shared menu before the window is destroyed, so every test starts with it closed. The
 * menu tests set items, a target rectangle and visibility on MenuController::shared(), then check
 * that the menu closes on a tap, a press elsewhere, Escape or a window resize.
 */
#include "Finger.h"

#include "Platform/UI/LongPressGesture.h"
#include "Platform/UI/MenuController.h"

#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QtTest>

using platform::LongPressGesture;
using platform::MenuController;

class TestUiEditMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldPressIsReportedOnce();
    void shortOrMovingPressIsNot_data();
    void shortOrMovingPressIsNot();
    void menuRunsTheTappedCommand();
    void menuClosesWithoutItsCommand_data();
    void menuClosesWithoutItsCommand();

private:
    // Owns the window; m_target and the child under the press are Qt children of it, so resetting
    // it frees them too.
    std::unique_ptr<QWidget> m_window;
    QWidget *m_target = nullptr;
};

void TestUiEditMenu::init() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(320, 480);
    m_target = new QWidget(m_window.get());
    m_target->setGeometry(100, 200, 80, 80);
    new QWidget(m_target); // a child under the press
    m_window->show();
    // Events from Finger only arrive once the window is mapped, so every test waits here.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestUiEditMenu::cleanup() {
    // Done while the window, which the panel has as its parent, still exists.
    MenuController::shared().setMenuVisible(false, false);
    m_window.reset();
}

void TestUiEditMenu::heldPressIsReportedOnce() {
    LongPressGesture gesture(m_target);
    QSignalSpy recognized(&gesture, &LongPressGesture::recognized);
    Finger finger(m_target);
    finger.press({40, 40});
    // A shift of 4 and 3 points must not cancel the press; the moving case below shifts 30 points.
    finger.moveTo({44, 43}); // a small tremble is allowed
    // Recognition happens while the finger is still down; up to 5 s is allowed.
    QVERIFY(recognized.wait(5000));
    QVERIFY(gesture.hasBegun());
    // Holding a further minimum duration plus 100 ms gives a second report time to arrive before
    // the count is checked.
    QTest::qWait(LongPressGesture::minimumPressDurationMs + 100);
    finger.release();
    QCOMPARE(recognized.count(), 1);
}

void TestUiEditMenu::shortOrMovingPressIsNot_data() {
    QTest::addColumn<QPoint>("moveTo");
    QTest::addColumn<bool>("release");
    // Released at the press point, well before the minimum duration.
    QTest::newRow("released early") << QPoint(40, 40) << true;
    // Still held but 30 points below the press point.
    QTest::newRow("moved away") << QPoint(40, 70) << false;
}

void TestUiEditMenu::shortOrMovingPressIsNot() {
    QFETCH(QPoint, moveTo);
    QFETCH(bool, release);
    LongPressGesture gesture(m_target);
    QSignalSpy recognized(&gesture, &LongPressGesture::recognized);
    Finger finger(m_target);
    finger.press({40, 40});
    finger.moveTo(moveTo);
    if (release)
        finger.release();
    // Waits twice the minimum duration, so a late recognition would still be caught.
    QVERIFY(!recognized.wait(LongPressGesture::minimumPressDurationMs * 2));
    // In the moving case the finger is lifted only after the wait, so it is not left down.
    if (!release)
        finger.release();
}

void TestUiEditMenu::menuRunsTheTappedCommand() {
    int deletes = 0;
    MenuController &menu = MenuController::shared();
    menu.setMenuItems({{QStringLiteral("Delete"), [&deletes] { ++deletes; }}});
    // In the target's own coordinates, 0,0 to 80,80.
    menu.setTargetRect(m_target->rect(), m_target);
    menu.setMenuVisible(true, true);
    QVERIFY(menu.isMenuVisible());
    const QWidget *panel = menu.panel();
    QVERIFY(panel);
    // Above the target, in its window.
    QVERIFY(panel->parentWidget() == m_window.get());
    // Both geometries are in the window's coordinates, so the panel's bottom must be above y =
    // 200.
    QVERIFY(panel->geometry().bottom() < m_target->y());
    QPushButton *button = menu.buttonWithTitle(QStringLiteral("Delete"));
    QVERIFY(button);
    // One tap must run the command exactly once and close the menu by itself.
    Finger(button).tap(button->rect().center());
    QCOMPARE(deletes, 1);
    QVERIFY(!menu.isMenuVisible());
}

void TestUiEditMenu::menuClosesWithoutItsCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("press elsewhere") << "press";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("window turned") << "turn";
}

void TestUiEditMenu::menuClosesWithoutItsCommand() {
    QFETCH(QString, how);
    int escapes = 0;
    // What Escape does on the screen below.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    connect(escape, &QShortcut::activated, this, [&escapes] { ++escapes; });
    int deletes = 0;
    MenuController &menu = MenuController::shared();
    menu.setMenuItems({{QStringLiteral("Delete"), [&deletes] { ++deletes; }}});
    menu.setTargetRect(m_target->rect(), m_target);
    menu.setMenuVisible(true, false);
    QVERIFY(menu.isMenuVisible());
    // 10,450 lies well outside the target at 100..180 x 200..280.
    if (how == "press")
        Finger(m_window.get()).tap({10, 450});
    else if (how == "Escape")
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
    else
        m_window->resize(m_window->height(), m_window->width());
    // Retried, since closing may take several passes of the event loop.
    QTRY_VERIFY(!menu.isMenuVisible());
    QCOMPARE(deletes, 0);
    // Escape closed the menu and did nothing else; with the menu gone it is the screen's again.
    QCOMPARE(escapes, 0);
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QCOMPARE(escapes, 1);
}

QTEST_MAIN(TestUiEditMenu)
#include "tst_uieditmenu.moc"
