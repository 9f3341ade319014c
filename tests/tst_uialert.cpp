/*
 * Drives alert views with Qt Test the way a user would, by tapping and pressing keys on a real
 * shown window, and checks the answers delivered to each alert's callback. Each test builds a
 * Stage whose screen is covered by a button that counts clicks, so a test can show that the alert
 * blocks input to what lies beneath until it is answered. init gives each test a fresh TestHome,
 * instant animations and the phone idiom. cleanup deletes any alert still listed by visibleAlerts
 * before dropping the home. Button indexes put the cancel button, if any, at 0 and the other
 * titles after it in order.
 */
#include "Platform/Core/Device.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"
#include "TestHome.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Window;

namespace {

// A shown window with one screen that has a button of its own in the middle.
class Stage {
public:
    // The button fills the window from its top-left corner, so any tap or key that reaches the
    // screen below clicks it.
    Stage() {
        auto screen = std::make_shared<platform::ViewController>();
        window.setRootViewController(screen);
        window.makeKeyAndVisible();
        below = new QPushButton(QStringLiteral("below"), screen->view());
        below->setGeometry(QRect(QPoint(0, 0), window.size()));
        below->show();
    }

    Window window;
    QPushButton *below = nullptr;
};

void tap(QWidget *window, const QPoint &point) {
    // Clicks through the window handle in window coordinates, so the window routes the press to
    // whatever widget lies on top at that point, an alert's cover included.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, point);
}

QPoint centreInWindow(QWidget *widget) {
    // Maps the widget's centre into its top-level window's coordinates, the form tap expects.
    return widget->mapTo(widget->window(), widget->rect().center());
}

// The label of the box that holds the longest text.
QLabel *longestText(const QWidget *panel) {
    // Ties keep the label found first, since only a strictly longer text replaces it; a panel
    // without labels gives null.
    QLabel *found = nullptr;
    for (QLabel *candidate : panel->findChildren<QLabel *>()) {
        if (!found || candidate->text().size() > found->text().size())
            found = candidate;
    }
    return found;
}

} // namespace

class AlertTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tappedButtonAnswers_data();
    void tappedButtonAnswers();
    void buttonPlaces_data();
    void buttonPlaces();
    void alertsStack();
    void answeredOnce();
    void answerShowsAnotherAlert();
    void windowThatGoesTakesItsAlerts();
    void withoutAWindow();
    void buttonsAreFixedOnceShown();
    void longWordsWrapInsideTheBox_data();
    void longWordsWrapInsideTheBox();
    void longTextIsCutBetweenCharacters_data();
    void longTextIsCutBetweenCharacters();
    void tallTextsScrollAndTheButtonsShow_data();
    void tallTextsScrollAndTheButtonsShow();
    void keysAnswer_data();
    void keysAnswer();

private:
    std::unique_ptr<TestHome> m_home;
};

void AlertTest::init() {
    m_home = std::make_unique<TestHome>();
    // Instant animations let show and dismissal finish without waiting on timers, and every test
    // runs with the Phone idiom.
    platform::Animation::setInstant(true);
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void AlertTest::cleanup() {
    // No test leaves an alert behind for the next; closing this way answers nothing.
    for (AlertView *alert : AlertView::visibleAlerts())
        delete alert;
    m_home.reset();
}

void AlertTest::tappedButtonAnswers_data() {
    QTest::addColumn<QString>("cancel"); // null: none
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("tapped");
    QTest::addColumn<int>("expectedIndex");

    // Each row gives the cancel title, the other titles, the title tapped and the index the
    // callback must get. A null cancel moves the others down, so in the "no cancel button" row Two
    // is 1 rather than 2.
    QTest::newRow("only a cancel button") << "OK" << QStringList() << "OK" << 0;
    QTest::newRow("cancel of two") << "Cancel" << QStringList{"Ok"} << "Cancel" << 0;
    QTest::newRow("other of two") << "Cancel" << QStringList{"Ok"} << "Ok" << 1;
    QTest::newRow("no cancel button") << QString() << QStringList{"One", "Two"} << "Two" << 1;
    QTest::newRow("cancel of three") << "Skip" << QStringList{"Rate", "Later"} << "Skip" << 0;
    QTest::newRow("last of three") << "Skip" << QStringList{"Rate", "Later"} << "Later" << 2;
}

// The user taps a real button over the window; show() has returned long before, and the
// screen below takes no tap while the alert is up.
void AlertTest::tappedButtonAnswers() {
    QFETCH(QString, cancel);
    QFETCH(QStringList, others);
    QFETCH(QString, tapped);
    QFETCH(int, expectedIndex);

    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    QSignalSpy belowTaps(stage.below, &QPushButton::clicked);
    QList<int> answers;
    QList<int> tags;
    auto *alert = new AlertView(QStringLiteral("Title"), QStringLiteral("Message"), cancel, others);
    // QPointer turns null once the alert is deleted, which is how the test sees the alert go after
    // it is answered.
    QPointer<AlertView> watch = alert;
    alert->setTag(101);
    // The callback reads tag() through the alert itself, so it checks that the alert still exists
    // and keeps its tag when the callback runs.
    alert->setCallback([&answers, &tags, alert](int index) {
        answers.append(index);
        tags.append(alert->tag());
    });
    alert->show();
    QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{alert});
    QVERIFY(alert->isVisible());
    QVERIFY(answers.isEmpty());
    // cancelButtonIndex is 0 when a cancel title is given and -1 when it is null.
    QCOMPARE(alert->cancelButtonIndex(), cancel.isNull() ? -1 : 0);
    QCOMPARE(alert->buttonTitleAtIndex(expectedIndex), tapped);

    QWidget *panel = alert->panel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->window(), &stage.window);
    QCOMPARE(panel->width(), AlertView::panelWidth);
    // Centred to within one pixel of Manhattan distance, which allows for rounding when sizes are
    // odd.
    QVERIFY((centreInWindow(panel) - stage.window.rect().center()).manhattanLength() <= 1);
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts.append(label->text());
    // Only the title and the message are labels, in that order; the buttons are push buttons and
    // are not counted.
    QCOMPARE(texts, QStringList({"Title", "Message"}));

    // A tap in the corner lands on the alert's cover rather than on the button below, and it
    // answers nothing.
    tap(&stage.window, QPoint(5, 5));
    QCOMPARE(belowTaps.count(), 0);
    QVERIFY(answers.isEmpty());

    QPushButton *button = alert->buttonWithTitle(tapped);
    QVERIFY(button);
    tap(&stage.window, centreInWindow(button));
    QCOMPARE(answers, QList<int>{expectedIndex});
    QCOMPARE(tags, QList<int>{101});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // Deletion may come later through the event loop, so QTRY_VERIFY waits for it.
    QTRY_VERIFY(!watch);

    // The screen takes taps again.
    tap(&stage.window, QPoint(5, 5));
    QCOMPARE(belowTaps.count(), 1);
}

void AlertTest::buttonPlaces_data() {
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QStringList>("topToBottom");
    // With two buttons they share one row; the empty list goes unused, because that row returns
    // early.
    QTest::newRow("two side by side") << QStringList{"Ok"} << true << QStringList();
    // With three buttons they stack, and the cancel button, index 0, is drawn at the bottom below
    // A and B.
    QTest::newRow("three stacked, cancel last")
        << QStringList{"A", "B"} << false << QStringList{"A", "B", "Cancel"};
}

void AlertTest::buttonPlaces() {
    QFETCH(QStringList, others);
    QFETCH(bool, sideBySide);
    QFETCH(QStringList, topToBottom);

    Stage stage;
    auto *alert =
        new AlertView(QString(), QStringLiteral("Pick"), QStringLiteral("Cancel"), others);
    alert->show();
    QList<QPushButton *> buttons;
    // Collected by index, so in the two-button row buttons[0] is Cancel and buttons[1] is Ok, and
    // the checks below put Cancel on the left.
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        buttons.append(alert->button(i));
    if (sideBySide) {
        QCOMPARE(buttons[0]->y(), buttons[1]->y());
        QVERIFY(buttons[0]->x() < buttons[1]->x());
        return;
    }
    // Sorted by y so the titles read in screen order, whatever their index order.
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton *a, const QPushButton *b) { return a->y() < b->y(); });
    QStringList titles;
    for (const QPushButton *button : std::as_const(buttons))
        titles.append(button->text());
    QCOMPARE(titles, topToBottom);
}

// A second alert goes over the first; each is answered on its own.
void AlertTest::alertsStack() {
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    QStringList answers;
    auto *first = new AlertView(QStringLiteral("first"), QString(), QStringLiteral("OK"));
    first->setCallback([&](int index) { answers.append(QStringLiteral("first %1").arg(index)); });
    auto *second = new AlertView(QStringLiteral("second"), QString(), QStringLiteral("No"),
                                 {QStringLiteral("Yes")});
    second->setCallback([&](int index) { answers.append(QStringLiteral("second %1").arg(index)); });
    first->show();
    second->show();
    // visibleAlerts lists alerts in the order they were shown, oldest first.
    QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>({first, second}));

    // The first alert's button lies under the second alert's cover.
    tap(&stage.window, centreInWindow(first->button(0)));
    QVERIFY(answers.isEmpty());

    // tapButton answers by title as a real tap would; Yes is index 1 of the second alert.
    QVERIFY(second->tapButton(QStringLiteral("Yes")));
    QCOMPARE(AlertView::visibleAlerts(), QList<AlertView *>{first});
    tap(&stage.window, centreInWindow(first->button(0)));
    // Answers arrive in the order given: the second alert with 1, then the first with its only
    // button, 0.
    QCOMPARE(answers, QStringList({"second 1", "first 0"}));
    QVERIFY(AlertView::visibleAlerts().isEmpty());
}

void AlertTest::answeredOnce() {
    Stage stage;
    int answers = 0;
    auto *alert = new AlertView(QStringLiteral("t"), QString(), QStringLiteral("OK"));
    alert->setCallback([&](int) { ++answers; });
    alert->show();
    QPushButton *button = alert->button(0);
    // Dismissing an already dismissed alert calls nothing more.
    alert->dismissWithClickedButtonIndex(0);
    alert->dismissWithClickedButtonIndex(0);
    QCOMPARE(answers, 1);
    QVERIFY(!alert->isVisible());
    // Once dismissed, tapButton returns false and the button kept from before is hidden along with
    // the alert.
    QVERIFY(!alert->tapButton(0));
    QVERIFY(!button->isVisible());
    QCOMPARE(answers, 1);
}

void AlertTest::answerShowsAnotherAlert() {
    Stage stage;
    QStringList answers;
    auto *first = new AlertView(QStringLiteral("first"), QString(), QStringLiteral("Next"));
    // This callback runs while the first alert is being answered, and it shows a new alert from
    // inside it.
    first->setCallback([&](int) {
        answers.append(QStringLiteral("first"));
        auto *next = new AlertView(QStringLiteral("next"), QString(), QStringLiteral("Done"));
        next->setCallback([&](int) { answers.append(QStringLiteral("next")); });
        next->show();
    });
    first->show();
    QVERIFY(first->tapButton(QStringLiteral("Next")));
    // Once tapButton returns, the first alert is off the list and only the alert shown from its
    // callback remains.
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *next = AlertView::visibleAlerts().first();
    QCOMPARE(next->title(), QStringLiteral("next"));
    QVERIFY(next->tapButton(0));
    QCOMPARE(answers, QStringList({"first", "next"}));
}

void AlertTest::windowThatGoesTakesItsAlerts() {
    int answers = 0;
    QPointer<AlertView> watch;
    {
        // The stage, and with it the window, is destroyed at the end of this block while the alert
        // is still showing.
        Stage stage;
        auto *alert = new AlertView(QStringLiteral("t"), QString(), QStringLiteral("OK"));
        watch = alert;
        alert->setCallback([&](int) { ++answers; });
        alert->show();
    }
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    QTRY_VERIFY(!watch);
    // An alert that goes with its window is never answered.
    QCOMPARE(answers, 0);
}

void AlertTest::withoutAWindow() {
    int answer = -1;
    // Shown without any Stage, so there is no window to hold the panel.
    auto *alert = new AlertView(QStringLiteral("alone"), QString(), QStringLiteral("OK"));
    alert->setCallback([&](int index) { answer = index; });
    alert->show();
    QWidget *panel = alert->panel();
    // The panel then gets a window of its own, titled with the alert's title.
    QVERIFY(panel->window()->isVisible());
    QCOMPARE(panel->window()->windowTitle(), QStringLiteral("alone"));
    QVERIFY(QTest::qWaitForWindowExposed(panel->window()));
    // Clicked directly on the button widget, because there is no stage window to tap through.
    QTest::mouseClick(alert->button(0), Qt::LeftButton);
    QCOMPARE(answer, 0);
}

void AlertTest::buttonsAreFixedOnceShown() {
    Stage stage;
    // With no cancel title, added buttons start at index 0 and cancelButtonIndex stays -1.
    auto *alert = new AlertView(QStringLiteral("t"), QString());
    QCOMPARE(alert->addButtonWithTitle(QStringLiteral("A")), 0);
    QCOMPARE(alert->addButtonWithTitle(QStringLiteral("B")), 1);
    QCOMPARE(alert->cancelButtonIndex(), -1);
    alert->show();
    // ignoreMessage both silences and requires a warning matching the pattern; the test fails if
    // none is printed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be added")));
    // Adding after show returns -1, and the count stays at the two buttons added before.
    QCOMPARE(alert->addButtonWithTitle(QStringLiteral("C")), -1);
    QCOMPARE(alert->numberOfButtons(), 2);
    QVERIFY(!alert->tapButton(QStringLiteral("C")));
    QVERIFY(alert->isVisible());
}

void AlertTest::longWordsWrapInsideTheBox_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Each row has text with few or no break points near the box width: a long path, a long token
    // in the title, and 80 letters with no spaces.
    QTest::newRow("path") << QString()
                          << "Could not save /home/someone/.local/share/kelvo/Documents/Inbox/"
                             "9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d/PencilSketchResult.jpg";
    QTest::newRow("rectangle in the title")
        << "photo 1: crop rectangle (0.000000,-0.333300,1.000000,0.666700) lies outside the photo"
        << QString();
    QTest::newRow("one long word") << "Error" << QString(QStringLiteral("W")).repeated(80);
}

// Seen in the window: a path ran past the alert's right edge.
void AlertTest::longWordsWrapInsideTheBox() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    auto *alert = new AlertView(title, message, QStringLiteral("OK"));
    alert->show();
    QWidget *panel = alert->panel();
    QCOMPARE(panel->width(), AlertView::panelWidth);
    QLabel *found = longestText(panel);
    QVERIFY(found);
    // Where the label sits in the box.
    const QRect label(found->mapTo(panel, QPoint(0, 0)), found->size());
    // The label must lie wholly inside the panel; on failure the message prints its geometry.
    QVERIFY2(panel->rect().contains(label), qPrintable(QStringLiteral("label at %1,%2 %3x%4")
                                                           .arg(label.x())
                                                           .arg(label.y())
                                                           .arg(label.width())
                                                           .arg(label.height())));
    // The text must also end above the first button.
    QVERIFY(label.bottom() < alert->button(0)->geometry().top());

    // The text's ink, across the whole box, in the label's rows.
    const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // United from 1x1 rectangles for every pixel darker than grey 96, scanned over the full grab
    // width so that text drawn past the label still counts.
    QRect ink;
    for (int y = label.y(); y <= label.bottom(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 96)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    // Text cut at the label's sides would touch them.
    QVERIFY2(ink.left() > label.x() && ink.right() < label.right(),
             qPrintable(QStringLiteral("ink from x %1 to %2 in a label from %3 to %4")
                            .arg(ink.left())
                            .arg(ink.right())
                            .arg(label.x())
                            .arg(label.right())));
    // At least two lines tall, which shows the text wrapped instead of running on one wide line.
    const int lineHeight = found->fontMetrics().height();
    QVERIFY2(label.height() >= 2 * lineHeight, qPrintable(QString::number(label.height())));
}

void AlertTest::longTextIsCutBetweenCharacters_data() {
    QTest::addColumn<QString>("message");
    // How much of the text shows before the ellipsis, and after it.
    QTest::addColumn<int>("head");
    QTest::addColumn<int>("tail");
    // A surrogate pair, and a letter with its accent.
    const QString face = QStringLiteral("\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    // 2500 letters keep 1000 UTF-16 units at each end around the ellipsis.
    QTest::newRow("plain") << QString(2500, QLatin1Char('a')) << 1000 << 1000;
    // One x and then 1100 two-unit faces: the first 1000 units would end on the high half of a
    // pair at index 999, so the head drops to 999 units. The tail starts at index 1201 of 2201,
    // which is the start of a pair, so it stays at 1000.
    QTest::newRow("pair across the first cut") << "x" + face.repeated(1100) << 999 << 1000;
    // Here the pairs start at even indexes, so the head of 1000 ends on a whole pair. The tail's
    // start at index 1201 falls on a low half, so the tail drops to 999.
    QTest::newRow("pair across the second cut") << face.repeated(1100) + "x" << 1000 << 999;
    QTest::newRow("pairs across both cuts") << "x" + face.repeated(1100) + "x" << 999 << 999;
    // Each accented letter is also two units, so cuts at the same places drop to 999 to keep each
    // accent with its letter.
    QTest::newRow("accents across both cuts") << "x" + accented.repeated(1100) + "x" << 999 << 999;
}

// A text too long to lay out shows its start and its end around an ellipsis, each made of
// whole characters.
void AlertTest::longTextIsCutBetweenCharacters() {
    QFETCH(QString, message);
    QFETCH(int, head);
    QFETCH(int, tail);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    auto *alert = new AlertView(QStringLiteral("Error"), message, QStringLiteral("OK"));
    alert->show();
    const QLabel *shown = longestText(alert->panel());
    QVERIFY(shown);
    // U+2026 is the single-character ellipsis between the kept start and end.
    QCOMPARE(shown->text(), message.left(head) + QChar(0x2026) + message.right(tail));
    // isValidUtf16 fails on any lone surrogate left behind by a cut.
    QVERIFY(QStringView(shown->text()).isValidUtf16());
}

void AlertTest::tallTextsScrollAndTheButtonsShow_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("scrolls");
    // An address pushed to the application, 128 KiB long, that nothing could open.
    const QString address =
        QStringLiteral("https://example.com/") + QString(128 * 1024, QLatin1Char('a'));
    QTest::newRow("long address") << "Cannot Open"
                                  << "No application could open this address:\n" + address << true;
    QTest::newRow("many lines") << "Lines" << QStringLiteral("line\n").repeated(200) << true;
    // 2000 copies of a six-character word make a 12000-character title.
    QTest::newRow("long title") << QStringLiteral("title ").repeated(2000) << QString() << true;
    QTest::newRow("short") << "Short"
                           << "A message that fits." << false;
}

// However tall its texts, the box fits the window and its buttons show and answer.
void AlertTest::tallTextsScrollAndTheButtonsShow() {
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, scrolls);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    int answer = -1;
    auto *alert = new AlertView(title, message, QStringLiteral("OK"), {QStringLiteral("Retry")});
    alert->setCallback([&](int index) { answer = index; });
    alert->show();
    QWidget *panel = alert->panel();
    // The panel's rectangle in window coordinates.
    const QRect box(panel->mapTo(&stage.window, QPoint(0, 0)), panel->size());
    QVERIFY2(stage.window.rect().contains(box), qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                                               .arg(box.x())
                                                               .arg(box.y())
                                                               .arg(box.width())
                                                               .arg(box.height())));
    for (int index = 0; index < alert->numberOfButtons(); ++index) {
        QPushButton *button = alert->button(index);
        QVERIFY(button->isVisible());
        // Every button must be visible and lie inside the box, however long the texts are.
        QVERIFY(box.contains(QRect(button->mapTo(&stage.window, QPoint(0, 0)), button->size())));
    }
    auto *texts = panel->findChild<QScrollArea *>();
    QVERIFY(texts);
    // The texts sit in a scroll area, and they scroll exactly when its vertical maximum is above
    // 0.
    QCOMPARE(texts->verticalScrollBar()->maximum() > 0, scrolls);
    // Short texts leave the box no taller than they need.
    if (!scrolls)
        QVERIFY(box.height() < stage.window.height() / 2);
    const QPointer<AlertView> watch = alert;
    // The cancel button, index 0, still answers a tap.
    tap(&stage.window, centreInWindow(alert->button(0)));
    QCOMPARE(answer, 0);
    // Answered, it goes: hidden, or already deleted.
    QVERIFY(!watch || !watch->isVisible());
}

void AlertTest::keysAnswer_data() {
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer"); // -1: the alert stays
    // With a single button, both Return and Escape answer it.
    QTest::newRow("Return, one button") << "OK" << QStringList() << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape, one button") << "OK" << QStringList() << int(Qt::Key_Escape) << 0;
    // Return answers the preferred button: the first button after cancel, or index 0 when there is
    // no cancel. Escape answers the cancel button and does nothing without one.
    QTest::newRow("Return presses yes") << "No" << QStringList{"Yes"} << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter presses yes")
        << "No" << QStringList{"Yes"} << int(Qt::Key_Enter) << 1;
    QTest::newRow("Escape presses no") << "No" << QStringList{"Yes"} << int(Qt::Key_Escape) << 0;
    QTest::newRow("Return of three")
        << "Skip" << QStringList{"Rate", "Later"} << int(Qt::Key_Return) << 1;
    QTest::newRow("Return without cancel")
        << QString() << QStringList{"One", "Two"} << int(Qt::Key_Return) << 0;
    QTest::newRow("Escape without cancel")
        << QString() << QStringList{"One", "Two"} << int(Qt::Key_Escape) << -1;
    // As with taps, the screen below gets no other key either.
    QTest::newRow("Space") << "No" << QStringList{"Yes"} << int(Qt::Key_Space) << -1;
}

void AlertTest::keysAnswer() {
    QFETCH(QString, cancel);
    QFETCH(QStringList, others);
    QFETCH(int, key);
    QFETCH(int, answer);
    Stage stage;
    QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
    // Keys go to the screen below, which has the keyboard focus.
    QSignalSpy belowTaps(stage.below, &QPushButton::clicked);
    QList<int> answers;
    auto *alert = new AlertView(QStringLiteral("Title"), QStringLiteral("Message"), cancel, others);
    alert->setCallback([&answers](int index) { answers.append(index); });
    alert->show();
    // Only Return and Enter rows have a preferred button to check, and Escape rows may carry -1.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Drawn as the default button.
        QCOMPARE(alert->preferredButtonIndex(), answer);
        QVERIFY(alert->button(answer)->isDefault());
    }

    // The key is sent to the focused button below, yet the alert takes it first.
    QTest::keyClick(stage.below, Qt::Key(key));
    // The button below never clicks, even for Space, which would otherwise press it.
    QCOMPARE(belowTaps.count(), 0);
    if (answer < 0) {
        QVERIFY(answers.isEmpty());
        QVERIFY(alert->isVisible());
        return;
    }
    QCOMPARE(answers, QList<int>{answer});
    QVERIFY(AlertView::visibleAlerts().isEmpty());
    // Answered once: keys reach the screen again, not the gone alert.
    QTest::keyClick(stage.below, Qt::Key_Space);
    QCOMPARE(belowTaps.count(), 1);
    // Repeating the answering key after the alert is gone gives no second answer.
    QTest::keyClick(stage.below, Qt::Key(key));
    QCOMPARE(answers, QList<int>{answer});
}

QTEST_MAIN(AlertTest)
#include "tst_uialert.moc"
