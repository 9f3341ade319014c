/*
 * Drives a SelectionStrip through scripted steps and checks what it answers, which photos it
 * holds, how many slots it shows, whether its process button shows and which signals it sent. A
 * Player owns the strip, turns each of its signals into a text entry in `log`, and start()
 * installs a template built from a fixed count and an upper bound before the slots are reloaded
 * and the process rule runs once. play() then feeds the script one step at a time. The data-driven
 * rules test clears the log after start, so each row lists only what its script caused. The other
 * two tests follow how slots map to photos during a removal, and how a strip built without the
 * guard lets removals overlap.
 */
#include "Catalogue/Image.h"
#include "Catalogue/Template.h"
#include "Selection/SelectionStrip.h"

#include <QtTest>

#include <memory>

namespace {

// Plays a script on a strip and keeps what it said. Steps, separated by spaces:
//   +name  add a photo ("+_" one without a name), then apply the process rule, as a screen
//          does; the answer goes to `answers`: A added, W animating, O over the limit,
//          N nameless, E no empty slot
//   -k     remove the photo in slot k and end both animations at once
//   <k     start removing the photo in slot k ('x' in `answers` when refused)
//   >k     the slide-out of slot k ended
//   r      the slots finished moving
//   u      apply the process rule
struct Player {
    // Each connection uses the strip itself as the context object, so these lambdas, which capture
    // this, are disconnected when the strip, a member of this Player, is destroyed.
    explicit Player(SelectionStrip::Options options = {}) : strip(options) {
        QObject::connect(&strip, &SelectionStrip::slotsReset, &strip,
                         [this](int count) { log << QStringLiteral("reset%1").arg(count); });
        QObject::connect(&strip, &SelectionStrip::slotAppended, &strip,
                         [this](int slot) { log << QStringLiteral("append%1").arg(slot); });
        QObject::connect(&strip, &SelectionStrip::slotFilled, &strip,
                         [this](int slot, const Image &image) {
                             // Fill entries carry the photo's name, so an entry like fill1:b
                             // records both the slot and which photo landed in it.
                             log << QStringLiteral("fill%1:%2").arg(slot).arg(image.name());
                         });
        QObject::connect(&strip, &SelectionStrip::slotLeaving, &strip,
                         [this](int slot) { log << QStringLiteral("leave%1").arg(slot); });
        QObject::connect(&strip, &SelectionStrip::slotsMoved, &strip,
                         [this](int slot) { log << QStringLiteral("move%1").arg(slot); });
        QObject::connect(&strip, &SelectionStrip::processButtonVisibilityChanged, &strip,
                         [this](bool visible) { log << (visible ? "show" : "hide"); });
        // No expected log in this file contains continue-early, so every row that completes the
        // strip also checks that the strip stopped allowing photos before it asked to continue.
        QObject::connect(&strip, &SelectionStrip::continueRequested, &strip, [this] {
            // The strip already counts as full when the continuation runs.
            log << (strip.isMorePhotoAllowed() ? "continue-early" : "continue");
        });
    }

    // A fresh template per start: strong is the fixed photo count and most the upper bound. The
    // shared_ptr is kept so rules() can read back the cap the strip writes into it. The reset and
    // the output of this first rule are what rules() clears from the log.
    void start(qint32 strong, qint32 most) {
        rulesTemplate = std::make_shared<Template>();
        rulesTemplate->setMphotosstrong(strong);
        rulesTemplate->setMphotos(most);
        strip.setTemplate(rulesTemplate);
        strip.reloadSlots();
        strip.updateProcessButton();
    }

    void play(const QString &script) {
        // Steps split on spaces with empty parts skipped, so extra spaces are harmless and
        // step.at(0) always exists. The first character picks the action and the rest is its
        // argument.
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar kind = step.at(0);
            const QString rest = step.mid(1);
            if (kind == QLatin1Char('+')) {
                // "+_" becomes a null QString, the nameless case that answers N.
                const QString name = rest == QLatin1String("_") ? QString() : rest;
                // The process rule runs after every add, whether the add was refused or not, as a
                // screen would run it.
                answers += answer(strip.addImage(Image(name, QDateTime::currentDateTime())));
                strip.updateProcessButton();
            } else if (kind == QLatin1Char('-')) {
                const int slot = rest.toInt();
                // A refused removal records x and skips both completion calls, so nothing is ended
                // for a slot that never began to leave.
                if (!strip.removeImageInSlot(slot)) {
                    answers += QLatin1Char('x');
                    continue;
                }
                // The slide-out is ended first, then the reorder. After these two calls, -k leaves
                // the strip idle again.
                strip.slideOutFinished(slot);
                strip.reorderFinished();
            } else if (kind == QLatin1Char('<')) {
                // Only begins the removal. The script must later send >k and r to end the
                // animations, and any add in between sees the strip animating.
                if (!strip.removeImageInSlot(rest.toInt()))
                    answers += QLatin1Char('x');
            } else if (kind == QLatin1Char('>')) {
                strip.slideOutFinished(rest.toInt());
            } else if (kind == QLatin1Char('r')) {
                strip.reorderFinished();
            } else if (kind == QLatin1Char('u')) {
                strip.updateProcessButton();
            } else {
                // Marks the running test as failed and returns from play, so the rest of the
                // script is skipped. A mistyped step cannot pass unnoticed.
                QFAIL(qPrintable(QStringLiteral("unknown step %1").arg(step)));
            }
        }
    }

    // Maps each AddResult to its script letter. '?' can only come from a value outside the five
    // cases, and it would then show up in `answers` and fail the comparison.
    static QChar answer(SelectionStrip::AddResult result) {
        switch (result) {
        case SelectionStrip::AddResult::Added:
            return QLatin1Char('A');
        case SelectionStrip::AddResult::Animating:
            return QLatin1Char('W');
        case SelectionStrip::AddResult::OverLimit:
            return QLatin1Char('O');
        case SelectionStrip::AddResult::Nameless:
            return QLatin1Char('N');
        case SelectionStrip::AddResult::NoEmptySlot:
            return QLatin1Char('E');
        }
        return QLatin1Char('?');
    }

    // Joins the photo names with commas, in the order images() returns them, which is also the
    // slot order the rows expect, for example a,c after the middle photo goes.
    QString names() const {
        QStringList list;
        for (const Image &image : strip.images())
            list << image.name();
        return list.join(QLatin1Char(','));
    }

    // The strip under test, built with the options that were given to the constructor.
    SelectionStrip strip;
    // Kept so that rules() can check the cap the strip writes back into the template.
    std::shared_ptr<Template> rulesTemplate;
    // One entry per signal, in the order the signals were emitted.
    QStringList log;
    // One letter for each + step and an x for each refused removal, in script order.
    QString answers;
};

} // namespace

// Each test builds its own Player, so no strip state carries over between rows or tests.
class TestSelectionStrip : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void slotsOfAPhotoFollowItThroughARemoval();
    void withoutTheGuardRemovalsOverlap();
};

// Each row gives strong and most for the template, a script, and what must hold once the script
// has run.
void TestSelectionStrip::rules_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("photos");
    QTest::addColumn<int>("slots");
    QTest::addColumn<bool>("processVisible");
    QTest::addColumn<bool>("moreAllowed");
    QTest::addColumn<int>("limit");
    // What the strip said, after the start (reset and the first rule) has been left out.
    QTest::addColumn<QStringList>("log");

    QTest::newRow("fixed 2, one photo") << 2 << 0 << "+a"
                                        << "A"
                                        << "a" << 2 << false << true << 2 << QStringList{"fill0:a"};
    QTest::newRow("fixed 2 completes and continues")
        << 2 << 0 << "+a +b"
        << "AA"
        << "a,b" << 2 << true << false << 2
        << QStringList{"fill0:a", "fill1:b", "show", "continue"};
    // With 3 fixed and an upper bound of 5, the limit is the fixed 3. The fourth add is refused as
    // over the limit and adds nothing to the log.
    QTest::newRow("fixed 3 full: over the limit, nothing changes")
        << 3 << 5 << "+a +b +c +d"
        << "AAAO"
        << "a,b,c" << 3 << true << false << 3
        << QStringList{"fill0:a", "fill1:b", "fill2:c", "show", "continue"};
    // Removing slot 1 logs leave1, then move1 as c slides down. append2 restores the third slot,
    // and the button hides because the strip is no longer complete.
    QTest::newRow("fixed 3: the middle photo goes, an empty slot comes back")
        << 3 << 0 << "+a +b +c -1"
        << "AAA"
        << "a,c" << 3 << false << true << 3
        << QStringList{"fill0:a", "fill1:b", "fill2:c", "show", "continue",
                       "leave1",  "move1",   "append2", "hide"};
    QTest::newRow("fixed 3: completed anew continues again")
        << 3 << 0 << "+a +b +c -0 +d"
        << "AAAA"
        << "b,c,d" << 3 << true << false << 3
        << QStringList{"fill0:a", "fill1:b", "fill2:c", "show",    "continue", "leave0",
                       "move0",   "append2", "hide",    "fill2:d", "show",     "continue"};
    QTest::newRow("fixed 3: an empty slot cannot be removed")
        << 3 << 0 << "+a -2 -1"
        << "Axx"
        << "a" << 3 << false << true << 3 << QStringList{"fill0:a"};
    // With no fixed count, the strip starts with one slot and appends an empty slot after each
    // photo. After a and b it has 3 slots, 2 of them filled, and the button already shows after
    // the first photo.
    QTest::newRow("up to 4: each photo appends a slot, the process button from the first")
        << 0 << 4 << "+a +b"
        << "AA"
        << "a,b" << 3 << true << true << 4
        << QStringList{"fill0:a", "append1", "show", "fill1:b", "append2"};
    // The fourth photo fills the last of 4 slots, so no slot is appended after fill3:d and
    // continue follows at once. The fifth add then gets O.
    QTest::newRow("up to 4: the fourth continues and leaves no empty slot")
        << 0 << 4 << "+a +b +c +d +e"
        << "AAAAO"
        << "a,b,c,d" << 4 << true << false << 4
        << QStringList{"fill0:a", "append1", "show",    "fill1:b", "append2",
                       "fill2:c", "append3", "fill3:d", "continue"};
    QTest::newRow("up to 4: a removal from a strip with an empty slot adds none")
        << 0 << 4 << "+a +b -0"
        << "AA"
        << "b" << 2 << true << true << 4
        << QStringList{"fill0:a", "append1", "show", "fill1:b", "append2", "leave0", "move0"};
    QTest::newRow("up to 4: a removal from the full strip brings an empty slot back")
        << 0 << 4 << "+a +b +c +d -1"
        << "AAAA"
        << "a,c,d" << 4 << true << true << 4
        << QStringList{"fill0:a", "append1", "show",     "fill1:b", "append2", "fill2:c",
                       "append3", "fill3:d", "continue", "leave1",  "move1",   "append3"};
    // With limit 4 and one photo, removing it leaves the trailing empty slot. The count falls from
    // 2 to 1 and no slot is appended.
    QTest::newRow("up to 4: the only photo goes, its empty slot stays")
        << 0 << 4 << "+a -0"
        << "A"
        << "" << 1 << false << true << 4
        << QStringList{"fill0:a", "append1", "show", "leave0", "move0", "hide"};
    // With limit 1 the only slot was filled and had no empty slot behind it, so removing the photo
    // appends slot 0 anew.
    QTest::newRow("up to 1: the last slot goes, a new one is made")
        << 0 << 1 << "+a -0"
        << "A"
        << "" << 1 << false << true << 1
        << QStringList{"fill0:a", "show", "continue", "leave0", "move0", "append0", "hide"};
    // An upper bound of 15 becomes a limit of 10 slots. The tenth photo completes the strip and
    // the eleventh gets O.
    QTest::newRow("up to 15 is capped at 10")
        << 0 << 15 << "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11"
        << "AAAAAAAAAAO"
        << "1,2,3,4,5,6,7,8,9,10" << 10 << true << false << 10
        << QStringList{"fill0:1", "append1",  "show",    "fill1:2", "append2", "fill2:3",
                       "append3", "fill3:4",  "append4", "fill4:5", "append5", "fill5:6",
                       "append6", "fill6:7",  "append7", "fill7:8", "append8", "fill8:9",
                       "append9", "fill9:10", "continue"};
    // With both counts at 0 the limit is 0, yet one slot exists. The first photo fills it, and the
    // second finds no empty slot (E) rather than being over the limit.
    QTest::newRow("0/0: one slot, never a process button, then no empty slot")
        << 0 << 0 << "+a +b"
        << "AE"
        << "a" << 1 << false << true << 0 << QStringList{"fill0:a"};
    // Nameless photos answer N and take no slot, so a and b still land in slots 0 and 1.
    QTest::newRow("a nameless photo takes no slot")
        << 2 << 0 << "+_ +a +_ +b"
        << "NANA"
        << "a,b" << 2 << true << false << 2
        << QStringList{"fill0:a", "fill1:b", "show", "continue"};
    QTest::newRow("up to 3: a nameless photo leaves the rule alone")
        << 0 << 3 << "+_"
        << "N"
        << "" << 1 << false << true << 3 << QStringList{};
    // +a and +b fill slots 0 and 1. <0 logs leave0, so +c gets W and <1 gets x. >0 logs move0 and
    // append2. +d still gets W while the slots move. After r, +e fills slot 1, next to b.
    QTest::newRow("while a slot slides out, additions and removals are refused")
        << 3 << 0 << "+a +b <0 +c <1 >0 +d r +e"
        << "AAWxWA"
        << "b,e" << 3 << false << true << 3
        << QStringList{"fill0:a", "fill1:b", "leave0", "move0", "append2", "fill1:e"};
    // Up to 3: +a and +b leave 3 slots. <0 and >0 log leave0 and move0 with no append, because an
    // empty slot was already there. While the slots still move, +c gets W and -0 gets x. r ends
    // the move with b alone in 2 slots.
    QTest::newRow("while the slots move, the guard still holds")
        << 0 << 3 << "+a +b <0 >0 +c -0 r"
        << "AAWx"
        << "b" << 2 << true << true << 3
        << QStringList{"fill0:a", "append1", "show", "fill1:b", "append2", "leave0", "move0"};
    // Two further runs of the rule emit nothing, so show and continue are each logged only once.
    QTest::newRow("coming back after the continuation changes nothing")
        << 2 << 0 << "+a +b u u"
        << "AA"
        << "a,b" << 2 << true << false << 2
        << QStringList{"fill0:a", "fill1:b", "show", "continue"};
}

void TestSelectionStrip::rules() {
    QFETCH(int, strong);
    QFETCH(int, most);
    QFETCH(QString, script);
    Player player;
    player.start(strong, most);
    // The log is cleared after start, so each expected list begins with the script's own output.
    player.log.clear();
    player.play(script);

    QTEST(player.answers, "answers");
    QTEST(player.names(), "photos");
    QTEST(player.strip.slotCount(), "slots");
    QTEST(player.strip.isButtonProcessVisible(), "processVisible");
    QTEST(player.strip.isMorePhotoAllowed(), "moreAllowed");
    QTEST(player.strip.limit(), "limit");
    QTEST(player.log, "log");
    // The cap is written back into the template, which keeps it.
    QCOMPARE(player.rulesTemplate->mphotos(), qMin(most, SelectionStrip::maximumPhotos));
    // Every row must end idle, so each script that begins a removal also ends both animations.
    QVERIFY(!player.strip.isAnimating());
}

// A strip of limit 5 holds a, b and c. During b's slide-out slot 1 shows nothing, and c, already
// image 1, stays in slot 2. After >1, c sits in slot 1 while the reorder still runs, and r ends
// it.
void TestSelectionStrip::slotsOfAPhotoFollowItThroughARemoval() {
    Player player;
    player.start(0, 5);
    // With no fixed count, start logs only reset1. The first run of the rule emits no signal.
    QCOMPARE(player.log, (QStringList{"reset1"}));
    player.play("+a +b +c");
    QCOMPARE(player.strip.imageIndexForSlot(1), std::optional<qsizetype>(1));
    // Slot 3 is the empty slot appended after c, so it maps to no image.
    QCOMPARE(player.strip.imageIndexForSlot(3), std::nullopt);
    player.play("<1");
    QVERIFY(player.strip.isAnimating());
    // The leaving slot shows nothing, and the photos after it keep their slots until it is gone.
    QCOMPARE(player.strip.imageIndexForSlot(1), std::nullopt);
    QCOMPARE(player.strip.imageIndexForSlot(2), std::optional<qsizetype>(1));
    QCOMPARE(player.strip.slotForImage(1), 2);
    player.play(">1");
    QCOMPARE(player.strip.imageIndexForSlot(1), std::optional<qsizetype>(1));
    QCOMPARE(player.strip.slotForImage(1), 1);
    QVERIFY(player.strip.isAnimating());
    player.play("r");
    QVERIFY(!player.strip.isAnimating());
    QCOMPARE(player.names(), QStringLiteral("a,c"));
    QCOMPARE(player.strip.namedImages().size(), 2);
}

void TestSelectionStrip::withoutTheGuardRemovalsOverlap() {
    // The tablet's strip: no guard, and more photos disallowed until the rule first runs.
    Player player(SelectionStrip::Options{false, false});
    QVERIFY(!player.strip.isMorePhotoAllowed());
    player.start(3, 0);
    QVERIFY(player.strip.isMorePhotoAllowed());
    player.log.clear();
    // Two removals at once; meanwhile the full strip refuses a photo (the rule has not run
    // yet), then takes one into the slot that came free.
    player.play("+a +b +c <0 <2 +d >0 r +e >1 r +f");
    // +a, +b and +c fill 3 slots. <0 and <2 both start. +d gets O and the rule then hides the
    // button. >0 logs move0 and append2, and after r +e fills slot 2. >1 ends c's slide-out, now
    // in slot 1, and after r +f fills slot 2 and the strip completes again.
    QCOMPARE(player.answers, QStringLiteral("AAAOAA"));
    QCOMPARE(player.names(), QStringLiteral("b,e,f"));
    QCOMPARE(player.strip.slotCount(), 3);
    QVERIFY(!player.strip.isAnimating());
    QVERIFY(player.strip.isButtonProcessVisible());
    QCOMPARE(player.log, (QStringList{"fill0:a", "fill1:b", "fill2:c", "show", "continue", "leave0",
                                      "leave2", "hide", "move0", "append2", "fill2:e", "move1",
                                      "append2", "fill2:f", "show", "continue"}));
}

// Creates a QCoreApplication rather than a GUI application for these tests.
QTEST_GUILESS_MAIN(TestSelectionStrip)
#include "tst_selectionstrip.moc"
