/*
 * Qt Test suite for the effect settings screen, which opens as a form sheet over a result screen
 * when the user taps its options button. Tests use one of two setups. Sheet builds a result screen
 * by hand with a current template and no services, and records any rerun it requests. openOnRoad
 * runs the whole application against the EventLogFixture's local service, so processing requests
 * really travel. The helpers read the screen the way a user sees it: visible rows, visible bar
 * buttons and a shown overlay. Tests act with Finger taps and keystrokes, then check stored
 * defaults, reruns, logged events and service requests.
 */
#include "ApplicationRoad.h"
#include "CameraJpeg.h"
#include "Catalogue/Template.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SectionedTableView.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Result/EffectSettingsViewController.h"
#include "Result/OffsetTableViewCell.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Result/ShareViewController.h"
#include "ScreenStage.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::IndexPath;

namespace {

// Expected texts are fetched through the same bundle lookup, so comparisons hold in whatever
// language is active.
QString localized(const char *key) {
    return platform::Bundle::localized(key);
}

// Tests write keys here before opening a screen and read them after apply or cancel; init removes
// the keys so no value carries over between tests.
platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

// The option screen presented in a form sheet over `navigation`, if any.
EffectSettingsViewController *presentedOptions(platform::NavigationController *navigation) {
    // Null when nothing is presented or when the presented controller is not a navigation
    // controller.
    auto *sheet =
        qobject_cast<platform::NavigationController *>(navigation->presentedViewController());
    // Anything other than a non-empty form sheet yields null, so the qWaitFor loops in open and
    // openOnRoad keep polling until the sheet is really up.
    if (!sheet ||
        sheet->modalPresentationStyle() !=
            platform::ViewController::ModalPresentationStyle::FormSheet ||
        sheet->viewControllers().isEmpty())
        return nullptr;
    // The sheet's root controller, or null when that root is some other kind of screen.
    return qobject_cast<EffectSettingsViewController *>(sheet->viewControllers().first().get());
}

// What the user reads in section 0, row by row: the caption field's placeholder, else the
// label.
QStringList mainRows(EffectSettingsViewController *screen) {
    QStringList rows;
    // Rows come from the table's own count, so a row the screen removes drops out of the list and
    // the comparison reports the difference.
    platform::SectionedTableView *table = screen->table();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto *cell =
            qobject_cast<OffsetTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, row)));
        // An absent or hidden cell is read as "missing", so a broken row shows in the failure
        // message instead of crashing the helper.
        if (!cell || !cell->isVisible())
            rows << QStringLiteral("missing");
        else if (cell->isAncestorOf(screen->txtText()) && screen->txtText()->isVisible())
            rows << screen->txtText()->placeholderText();
        else
            rows << cell->textLabel()->text();
    }
    return rows;
}

QStringList editorRows(EffectSettingsViewController *screen) {
    QStringList rows;
    platform::SectionedTableView *table = screen->table();
    // With a single section the editor rows are hidden, and the empty list matches the expected
    // QStringList() in rowsPerTemplate.
    if (table->numberOfSections() < 2)
        return rows;
    for (int row = 0; row < table->numberOfRowsInSection(1); ++row) {
        auto *cell =
            qobject_cast<OffsetTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(1, row)));
        // Same "missing" marker as mainRows for absent or hidden cells.
        rows << (cell && cell->isVisible() ? cell->textLabel()->text() : QStringLiteral("missing"));
    }
    return rows;
}

// The bar's button for one of the screen's items; null while the bar does not show it.
QAbstractButton *barButton(EffectSettingsViewController *screen,
                           const std::shared_ptr<platform::BarButtonItem> &item) {
    // Without a navigation controller or an item there is nothing to find, so the result is null
    // as well.
    platform::NavigationController *navigation = screen->navigationController();
    QAbstractButton *button =
        navigation && item ? navigation->navigationBar()->buttonForItem(item.get()) : nullptr;
    // A button that exists but is hidden counts as absent, which is how the tests tell that the
    // apply button has gone.
    return button && button->isVisible() ? button : nullptr;
}

void tapRow(EffectSettingsViewController *screen, const IndexPath &path) {
    QWidget *cell = screen->table()->cellForRowAtIndexPath(path);
    // A failing QVERIFY here only leaves this helper; the calling test records the failure and
    // carries on to its next check.
    QVERIFY(cell);
    // Tapped at the cell's centre so the tap lands inside the row whatever its height.
    Finger(cell).tap(QPoint(cell->width() / 2, cell->height() / 2));
}

void type(EffectSettingsViewController *screen, const QString &text) {
    platform::TextField *field = screen->txtText();
    // At the end of what it holds.
    Finger(field).tap(QPoint(field->width() - 5, field->height() / 2));
    // Keys go in one by one, so each character passes through the field's edit handling; after a
    // stored "Hi", typing "!!" gives "Hi!!".
    QTest::keyClicks(field, text);
}

bool overlayShown(BaseViewController *screen) {
    LoadingViewController *overlay = screen->loadingViewController();
    // An overlay whose view was never loaded counts as not shown.
    return overlay->isViewLoaded() && overlay->view()->isVisible();
}

// The events of `actions` kelvo-service has received, sorted, as they travel side by side.
QStringList loggedEvents(EventLogFixture &events, const QStringList &actions) {
    // Only events whose action is listed come back; sorting makes the expected lists compare in
    // alphabetical order, so "add_text ..." comes before "remove_logo ...".
    QStringList found = events.eventsSoFar(actions);
    found.sort();
    return found;
}

// The option-related actions the tests watch; any other logged event is ignored.
const QStringList optionEvents{
    QStringLiteral("add_text"), QStringLiteral("add_text_after_addtexttooltip"),
    QStringLiteral("remove_logo"), QStringLiteral("postprocessing_quillery_select")};

// A result screen as the processing screen leaves it (ScreenStage, in the test's home), over a
// first screen, with a current template; its options button opens the screen under test.
class Sheet : public ScreenStage {
public:
    // No services run, so applying can only be seen through the screenRequested signal that open
    // records in reruns.
    Sheet() : ScreenStage(FirstScreen::Plain, Services::None) {}

    // Tests call this before open. The title "Cool Breeze" shows up in logged events as
    // "cool_breeze". text adds the caption row, animated adds the animation row, and the group
    // "anim" adds the cartoon and autocrop rows, as the row tables below expect.
    void useTemplate(bool text, bool animated, const QString &group = QStringLiteral("collage")) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("Cool Breeze"));
        entry->setGroup(group);
        entry->setTemplateId(7);
        entry->setIsText(text);
        entry->setSupportsAnimation(animated);
        delegate.setCurrentTemplate(entry);
    }

    // The result on screen, then a tap on its options button.
    EffectSettingsViewController *open() {
        // A new result screen on each open. The connection belongs to context, which is destroyed
        // before result, so the lambda capturing this cannot fire once the Sheet is going away.
        result = std::make_shared<ResultViewController>();
        QObject::connect(result.get(), &ResultViewController::screenRequested, &context,
                         [this](const QString &file) { reruns << file; });
        result->setProcessInfo(std::make_shared<ProcessInfo>());
        // One image and synthetic JPEG result data give the screen a picture to hand to the
        // editor.
        result->setImages({Image(QStringLiteral("photo-1.jpg"), QDateTime::currentDateTime())});
        result->setResutData(CameraJpeg::encode(CameraJpeg::scene({300, 400}, 12, 1), 0, 92));
        // The first screen stays underneath the result; the swap is not animated.
        navigation->setViewControllers({navigation->viewControllers().first(), result}, false);
        // A window that cannot be shown yields null, and every caller checks for it with QVERIFY.
        if (!showWindow())
            return nullptr;
        // The options button is a custom view inside the bar item, so it is tapped directly.
        auto *button = qobject_cast<QAbstractButton *>(result->settingsButton()->customView());
        Finger(button).tap(QPoint(5, 5));
        EffectSettingsViewController *screen = nullptr;
        // The outcome of this wait is ignored; screen stays null after a timeout, and the next
        // line checks it.
        static_cast<void>(
            QTest::qWaitFor([&] { return (screen = presentedOptions(navigation.get())); }));
        // The sheet must also have finished appearing; a timeout in either wait yields null.
        return screen && QTest::qWaitFor([&] { return screen->isAppeared(); }) ? screen : nullptr;
    }

    // Tests poll this to learn when the sheet has been dismissed.
    EffectSettingsViewController *options() const { return presentedOptions(navigation.get()); }

    std::shared_ptr<ResultViewController> result;
    QObject context;
    // Names of the screens the result asked to rerun, for example "ProcessViewController" after an
    // apply.
    QStringList reruns;
};

} // namespace

// Each slot with a _data twin runs once per row of its table, with init and cleanup around every
// run.
class TestEffectSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsPerTemplate_data();
    void rowsPerTemplate();
    void animationSwitchMovesRows_data();
    void animationSwitchMovesRows();
    void closingWhileRowsFade();
    void applyButtonFollowsTheChanges();
    void applySavesAndLogs_data();
    void applySavesAndLogs();
    void cancelSavesNothing_data();
    void cancelSavesNothing();
    void editorRowWithoutChanges();
    void applyRunsAgainAndTheResultShows();
    void editorRowWithChangesRunsInPlace();
    void undecodableReRunOpensNoEditor();
    void backDuringASlowReRunFreesTheScreen();

private:
    // The application on the fixture's service, with the result of `title` on screen and its
    // option screen opened.
    EffectSettingsViewController *openOnRoad(ApplicationRoad &road, const QString &title);

    // Rebuilt for each test in init and dropped in cleanup.
    std::unique_ptr<EventLogFixture> m_env;
};

void TestEffectSettings::initTestCase() {
    // Keeps every test off real networks; the road tests talk only to the fixture's local service.
    platform::Reachability::setRealBackendsEnabled(false);
    // Instant animations keep waits short; closingWhileRowsFade and cancelSavesNothing switch them
    // off for a while and restore them.
    platform::Animation::setInstant(true);
}

void TestEffectSettings::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
    // These keys are what the screen reads and writes; cancelSavesNothing relies on their absence
    // through hasValueForKey.
    for (const char *key : {"PopupVisible", "PopUpVisibleCounter", "text", "Animation", "watermark",
                            "Face autocrop", "Cartoon effect"})
        defaults().removeObjectForKey(QLatin1String(key));
}

void TestEffectSettings::cleanup() {
    // The shared process controller outlives a single test, so it is reset here, and only then is
    // the fixture dropped.
    ProcessViewController::defaultController()->resetController();
    m_env.reset();
}

void TestEffectSettings::rowsPerTemplate_data() {
    QTest::addColumn<bool>("text");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("animationOn");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("editorRows");

    const QString field = localized("screen_effect_settings_hint");
    const QString animation = localized("settings_animation");
    const QString logo = localized("screen_effect_settings_watermark");
    const QString cartoon = localized("settings_cartoon_effect");
    const QString autocrop = localized("settings_face_autocrop");
    // "collage with text", for instance, shows the caption row and the logo row with the editor
    // section below; in "animated collage with text, moving" the logo row and the editor section
    // both go once the animation is on.
    QTest::newRow("collage with text")
        << true << false << "collage" << false << QStringList{field, logo} << true;
    QTest::newRow("collage, no text")
        << false << false << "collage" << true << QStringList{logo} << true;
    QTest::newRow("animated collage, still")
        << false << true << "collage" << false << QStringList{animation, logo} << true;
    QTest::newRow("animated collage with text, moving")
        << true << true << "collage" << true << QStringList{field, animation} << false;
    QTest::newRow("caricature with text, morphing")
        << true << true << "anim" << true << QStringList{field, animation, cartoon, autocrop}
        << false;
    QTest::newRow("caricature, still")
        << false << true << "anim" << false << QStringList{animation, cartoon, autocrop} << true;
    // The editor takes stills: a morphing caricature hides it even from a template that
    // does not say it animates.
    QTest::newRow("caricature not marked animated, morphing")
        << false << false << "anim" << true << QStringList{animation, cartoon, autocrop} << false;
}

void TestEffectSettings::rowsPerTemplate() {
    QFETCH(bool, text);
    QFETCH(bool, animated);
    QFETCH(QString, group);
    QFETCH(bool, animationOn);
    QFETCH(QStringList, rows);
    QFETCH(bool, editorRows);
    // Both values are stored before the screen opens, so it starts from them; the caption reaches
    // the field only for text templates.
    defaults().setBool(animationOn, QStringLiteral("Animation"));
    defaults().setObject(QStringLiteral("Hi there"), QStringLiteral("text"));
    Sheet sheet;
    sheet.useTemplate(text, animated, group);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    QCOMPARE(screen->title(), localized("screen_effect_settings_title"));
    QCOMPARE(mainRows(screen), rows);
    if (text)
        QCOMPARE(screen->txtText()->text(), QStringLiteral("Hi there"));
    // Section 1 holds a heading row followed by the tools; the tests tap row 1 for stickers, row 3
    // for drawing and row 4 for meme.
    const QStringList tools{localized("screen_effect_maual_customizations"),
                            localized("screen_effect_stickers"), localized("screen_effect_text"),
                            localized("screen_effect_drawing"), localized("screen_effect_meme")};
    // The :: reaches the namespace helper, because the local bool fetched above has the same name.
    QCOMPARE(::editorRows(screen), editorRows ? tools : QStringList());
    // Nothing changed yet: no apply button.
    QVERIFY(!barButton(screen, screen->applyButton()));
    // The back button shows even when nothing has changed.
    QVERIFY(barButton(screen, screen->backButton()));
}

void TestEffectSettings::animationSwitchMovesRows_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("stillRows");
    QTest::addColumn<QStringList>("movingRows");
    const QString animation = localized("settings_animation");
    const QString logo = localized("screen_effect_settings_watermark");
    const QString cartoon = localized("settings_cartoon_effect");
    const QString autocrop = localized("settings_face_autocrop");
    QTest::newRow("animated collage")
        << "collage" << QStringList{animation, logo} << QStringList{animation};
    QTest::newRow("caricature") << "anim" << QStringList{animation, cartoon, autocrop}
                                << QStringList{animation, cartoon, autocrop};
}

void TestEffectSettings::animationSwitchMovesRows() {
    QFETCH(QString, group);
    QFETCH(QStringList, stillRows);
    QFETCH(QStringList, movingRows);
    Sheet sheet;
    sheet.useTemplate(false, true, group);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    QCOMPARE(mainRows(screen), stillRows);
    QCOMPARE(screen->table()->numberOfSections(), 2);
    // The stickers cell is kept so the test can watch it fade out and come back in the same place.
    QWidget *stickers = screen->table()->cellForRowAtIndexPath(IndexPath(1, 1));

    platform::Switch *animation = screen->swAnimation();
    // Switching the animation on removes the editor section; for the collage it also removes the
    // logo row, while the caricature keeps all three rows.
    Finger(animation).tap(animation->rect().center());
    QVERIFY(animation->isOn());
    QCOMPARE(mainRows(screen), movingRows);
    QCOMPARE(screen->table()->numberOfSections(), 1);
    // QTRY because the cell may still be fading when the row count has already changed.
    QTRY_VERIFY(!stickers->isVisible());
    // Turning the animation on is a change, so apply shows.
    QVERIFY(barButton(screen, screen->applyButton()));

    // Back to a still: the rows return where they were, and nothing is left to apply.
    Finger(animation).tap(animation->rect().center());
    QCOMPARE(mainRows(screen), stillRows);
    QCOMPARE(screen->table()->numberOfSections(), 2);
    QVERIFY(stickers->isVisible());
    // The cell's settled geometry must equal the rect of the row it occupies again.
    const QRect below = screen->table()->rectForRow(screen->table()->rowForCell(stickers));
    QTRY_COMPARE(stickers->geometry(), below);
    QVERIFY(!barButton(screen, screen->applyButton()));
}

void TestEffectSettings::closingWhileRowsFade() {
    Sheet sheet;
    sheet.useTemplate(false, true);
    QPointer<EffectSettingsViewController> screen = sheet.open();
    QVERIFY(screen);
    // Real animations make the rows still be fading when the sheet goes.
    platform::Animation::setInstant(false);
    Finger(screen->swAnimation()).tap(screen->swAnimation()->rect().center());
    // The screen goes while its rows are still fading out.
    sheet.navigation->dismissViewController(false);
    // The QPointer turns null once the screen has been deleted.
    QTRY_VERIFY(!screen);
    platform::Animation::setInstant(true);
    // With animations instant again, the wait lets any leftover fade finish; the result must still
    // be on top with nothing pushed over it.
    QTest::qWait(400);
    QCOMPARE(sheet.navigation->topViewController(), sheet.result.get());
}

void TestEffectSettings::applyButtonFollowsTheChanges() {
    defaults().setObject(QStringLiteral("Hi"), QStringLiteral("text"));
    Sheet sheet;
    sheet.useTemplate(true, false);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    type(screen, QStringLiteral("!!"));
    QCOMPARE(screen->txtText()->text(), QStringLiteral("Hi!!"));
    QVERIFY(barButton(screen, screen->applyButton()));
    // Deleting what was typed leaves nothing to apply.
    QTest::keyClick(screen->txtText(), Qt::Key_Backspace);
    // One Backspace leaves "Hi!", which still differs from the stored "Hi".
    QVERIFY(barButton(screen, screen->applyButton()));
    QTest::keyClick(screen->txtText(), Qt::Key_Backspace);
    // A second Backspace gives "Hi" again, so the apply button follows a comparison with the
    // stored value and not the edit history.
    QVERIFY(!barButton(screen, screen->applyButton()));
    // Nor does the logo switched off and on again.
    platform::Switch *logo = screen->swOnOff();
    // init removed the "watermark" key, and the switch starts on.
    QVERIFY(logo->isOn());
    Finger(logo).tap(logo->rect().center());
    QVERIFY(!logo->isOn());
    QVERIFY(barButton(screen, screen->applyButton()));
    Finger(logo).tap(logo->rect().center());
    QVERIFY(!barButton(screen, screen->applyButton()));
    // Return puts the keyboard away.
    Finger(screen->txtText()).tap(QPoint(5, 5));
    QVERIFY(screen->txtText()->hasFocus());
    QTest::keyClick(screen->txtText(), Qt::Key_Return);
    // Return takes focus away from the field.
    QVERIFY(!screen->txtText()->hasFocus());
}

void TestEffectSettings::applySavesAndLogs_data() {
    QTest::addColumn<bool>("tooltipTapped");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("flipLogo");
    QTest::addColumn<QStringList>("events");
    // Each event is the action followed by the template title, lower-cased with underscores; the
    // tooltip flag changes the caption's action name.
    QTest::newRow("caption") << false << "Happy" << false << QStringList{"add_text cool_breeze"};
    QTest::newRow("caption after the tooltip")
        << true << "Happy" << false << QStringList{"add_text_after_addtexttooltip cool_breeze"};
    QTest::newRow("logo only") << false << "" << true << QStringList{"remove_logo cool_breeze"};
    QTest::newRow("both") << false << "Happy" << true
                          << QStringList{"add_text cool_breeze", "remove_logo cool_breeze"};
}

void TestEffectSettings::applySavesAndLogs() {
    QFETCH(bool, tooltipTapped);
    QFETCH(QString, typed);
    QFETCH(bool, flipLogo);
    QFETCH(QStringList, events);
    // With the logo stored as on, the flip turns it off, so watermark ends as !flipLogo.
    defaults().setBool(true, QStringLiteral("watermark"));
    Sheet sheet;
    sheet.useTemplate(true, false);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    // Set directly on the screen, without driving the tooltip itself.
    screen->setTooltipTapped(tooltipTapped);
    if (!typed.isEmpty())
        type(screen, typed);
    if (flipLogo)
        Finger(screen->swOnOff()).tap(QPoint(40, 15));
    QAbstractButton *apply = barButton(screen, screen->applyButton());
    QVERIFY(apply);
    Finger(apply).tap(QPoint(5, 5));

    // Apply dismisses the sheet before the stored values are checked.
    QTRY_VERIFY(!sheet.options());
    QCOMPARE(defaults().stringForKey(QStringLiteral("text")), typed);
    QCOMPARE(defaults().boolForKey(QStringLiteral("watermark")), !flipLogo);
    // The result screen runs the whole request again, also for the logo alone.
    QCOMPARE(sheet.reruns, QStringList{QStringLiteral("ProcessViewController")});
    // The result's process info carries the new caption and logo choice for the rerun.
    QCOMPARE(sheet.result->processInfo()->text(), typed);
    QCOMPARE(sheet.result->processInfo()->isWaterMark(), !flipLogo);
    QCOMPARE(loggedEvents(*m_env, optionEvents), events);
}

void TestEffectSettings::cancelSavesNothing_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("back button") << false;
    // With real animations, and first over the photo editor the editor row opens: there Escape
    // is the editor's Cancel and leaves this screen alone.
    QTest::newRow("Escape") << true;
}

void TestEffectSettings::cancelSavesNothing() {
    QFETCH(bool, escape);
    defaults().setBool(true, QStringLiteral("watermark"));
    Sheet sheet;
    sheet.useTemplate(true, true);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    QWindow *window = screen->view()->window()->windowHandle();
    // Real animations only in the Escape case, where the editor has to present and dismiss.
    platform::Animation::setInstant(!escape);
    // Restores instant animations on every way out of the test, a failed check included.
    const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
    if (escape) {
        // Row 1 of section 1 opens the editor on stickers, which is logged as
        // "postprocessing_quillery_select stickers".
        tapRow(screen, IndexPath(1, 1));
        platform::NavigationController *navigation = screen->navigationController();
        platform::ViewController *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<platform::PhotoEditorController *>(
                         navigation->presentedViewController())));
        QTRY_VERIFY(editor->isAppeared());
        // The key goes to the window; with the editor on top it closes the editor only.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!navigation->presentedViewController());
        // The options sheet is the same screen as before.
        QCOMPARE(sheet.options(), screen);
    }
    // A caption, the logo and the animation are all changed, and none of them may be stored after
    // a cancel.
    type(screen, QStringLiteral("Nope"));
    Finger(screen->swOnOff()).tap(QPoint(40, 15));
    Finger(screen->swAnimation()).tap(QPoint(40, 15));
    if (escape) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else {
        QAbstractButton *back = barButton(screen, screen->backButton());
        QVERIFY(back);
        Finger(back).tap(QPoint(5, 5));
    }
    QTRY_VERIFY(!sheet.options());
    QVERIFY(!defaults().hasValueForKey(QStringLiteral("text")));
    // The stored true is kept, even though the switch was flipped off.
    QVERIFY(defaults().boolForKey(QStringLiteral("watermark")));
    QVERIFY(!defaults().hasValueForKey(QStringLiteral("Animation")));
    // No rerun is requested on cancel.
    QVERIFY(sheet.reruns.isEmpty());
    // Only the editor row's choice, when it was opened.
    QCOMPARE(loggedEvents(*m_env, optionEvents),
             escape ? QStringList{"postprocessing_quillery_select stickers"} : QStringList());
    // The result screen is back on top.
    QCOMPARE(sheet.navigation->topViewController(), sheet.result.get());
}

void TestEffectSettings::editorRowWithoutChanges() {
    Sheet sheet;
    sheet.useTemplate(true, false);
    EffectSettingsViewController *screen = sheet.open();
    QVERIFY(screen);
    // The heading does nothing.
    tapRow(screen, IndexPath(1, 0));
    QVERIFY(!screen->presentedViewController());

    // With nothing changed the editor opens at once on the stickers tool.
    tapRow(screen, IndexPath(1, 1));
    auto *editor = qobject_cast<platform::PhotoEditorController *>(
        screen->navigationController()->presentedViewController());
    QVERIFY(editor);
    // On the image the screen was given, with no run.
    QCOMPARE(editor->openedSize(), QSizeF(sheet.result->originalImage().size()));
    QCOMPARE(editor->tools(), (QStringList{"stickers", "text", "draw", "meme"}));
    // No run is started, since no setting changed.
    QVERIFY(!ProcessImageManager::defaultManager()->isProcessing());
    QTRY_VERIFY(!overlayShown(screen));

    // Done goes on to the save-and-share screen in the sheet, as an edited result.
    editor->done();
    ShareViewController *share = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((share = qobject_cast<ShareViewController *>(
                                  screen->navigationController()->topViewController())),
                             10000);
    QCOMPARE(share->quilleryType(), qint64(-4));
    QCOMPARE(share->image().size(), sheet.result->originalImage().size());
    QVERIFY(!overlayShown(screen));
    // No task reaches the service on this path.
    QVERIFY(m_env->service().requests(QStringLiteral("/addtask")).isEmpty());
    QCOMPARE(loggedEvents(*m_env, optionEvents),
             QStringList{"postprocessing_quillery_select stickers"});
}

// Starts the application, processes the template titled title, waits for its result and opens that
// result's options; any step that fails gives null.
EffectSettingsViewController *TestEffectSettings::openOnRoad(ApplicationRoad &road,
                                                             const QString &title) {
    if (!road.start() || !road.openProcessing(title))
        return nullptr;
    ResultViewController *result = road.waitForResult();
    if (!result)
        return nullptr;
    auto *button = qobject_cast<QAbstractButton *>(result->settingsButton()->customView());
    Finger(button).tap(QPoint(5, 5));
    EffectSettingsViewController *screen = nullptr;
    static_cast<void>(
        QTest::qWaitFor([&] { return (screen = presentedOptions(road.navigation())); }));
    return screen && QTest::qWaitFor([&] { return screen->isAppeared(); }) ? screen : nullptr;
}

void TestEffectSettings::applyRunsAgainAndTheResultShows() {
    ApplicationRoad road(*m_env);
    EffectSettingsViewController *screen = openOnRoad(road, QStringLiteral("Vintage Postcard"));
    QVERIFY(screen);
    // Right after opening, the result screen is the top of the road's navigation.
    auto *result = qobject_cast<ResultViewController *>(road.top());
    QVERIFY(result);
    // Kept to tell when the rerun has replaced the result data.
    const QByteArray before = result->resutData();
    type(screen, QStringLiteral("Hello Kelvo"));
    Finger(barButton(screen, screen->applyButton())).tap(QPoint(5, 5));

    // The run goes through the processing screen and comes back to the same result screen.
    QTRY_VERIFY_WITH_TIMEOUT(m_env->service().requests(QStringLiteral("/addtask")).size() == 2,
                             ApplicationRoad::roadTimeoutMs);
    // Same result screen, new data.
    QTRY_VERIFY_WITH_TIMEOUT(road.top() == result && result->resutData() != before,
                             ApplicationRoad::roadTimeoutMs);
    QVERIFY(!presentedOptions(road.navigation()));
    // The request body is percent-encoded form data; after decoding, the caption is looked for as
    // its base 64 form.
    const QByteArray task = QByteArray::fromPercentEncoding(
        m_env->service().requests(QStringLiteral("/addtask")).last().body);
    // The caption travels in base 64.
    QVERIFY2(task.contains("text=" + QByteArray("Hello Kelvo").toBase64()), task.constData());
    QVERIFY(result->isAppeared());
    QVERIFY(result->imageView());
    // The shown image itself changed, not only the stored bytes.
    QVERIFY(result->originalImage().displayedPixels() !=
            platform::Image::fromData(before).displayedPixels());
}

void TestEffectSettings::editorRowWithChangesRunsInPlace() {
    ApplicationRoad road(*m_env);
    EffectSettingsViewController *screen = openOnRoad(road, QStringLiteral("Vintage Postcard"));
    QVERIFY(screen);
    auto *result = qobject_cast<ResultViewController *>(road.top());
    const QByteArray before = result->resutData();
    type(screen, QStringLiteral("In place"));
    // With an unapplied caption, the drawing row makes the screen run the request itself before
    // opening the editor.
    tapRow(screen, IndexPath(1, 3));
    QVERIFY(screen->isProcessing());
    QVERIFY(overlayShown(screen));
    // The overlay shows the waiting text while the run is in flight.
    QCOMPARE(screen->loadingViewController()->loadingText(), localized("screen_effect_waiting"));

    platform::PhotoEditorController *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = qobject_cast<platform::PhotoEditorController *>(
                                  screen->navigationController()->presentedViewController())),
                             ApplicationRoad::roadTimeoutMs);
    // Processing is over once the editor is presented.
    QVERIFY(!screen->isProcessing());
    QTRY_VERIFY(!overlayShown(screen));
    // The editor opens on the new result; the result screen keeps the one it shows.
    QCOMPARE(m_env->service().requests(QStringLiteral("/addtask")).size(), 2);
    QVERIFY(screen->image().displayedPixels() != result->originalImage().displayedPixels());
    QCOMPARE(result->resutData(), before);
    // The caption is stored though apply was never tapped.
    QCOMPARE(defaults().stringForKey(QStringLiteral("text")), QStringLiteral("In place"));
    // The logged events are the caption change and the chosen drawing tool.
    QCOMPARE(loggedEvents(*m_env, optionEvents),
             (QStringList{"add_text vintage_postcard", "postprocessing_quillery_select drawing"}));

    editor->cancel();
    QTRY_VERIFY(!screen->navigationController()->presentedViewController());
    // Back on the screen, its controls hold what was stored.
    QVERIFY(!barButton(screen, screen->applyButton()));
    QCOMPARE(screen->txtText()->text(), QStringLiteral("In place"));
}

void TestEffectSettings::undecodableReRunOpensNoEditor() {
    ApplicationRoad road(*m_env);
    EffectSettingsViewController *screen = openOnRoad(road, QStringLiteral("Vintage Postcard"));
    QVERIFY(screen);
    LocalServiceFixture &service = m_env->service();
    const QString broken = QStringLiteral("/results/broken.jpg");
    // The scripted result names a result and a thumbnail at a path whose body is not an image.
    service.script(
        QStringLiteral("/getresult"),
        ScriptedResponse::answer(
            200, "<?xml version=\"1.0\"?>\n<image_process_response><status>OK</status>"
                 "<request_id>0123456789abcdef0123456789abcdef</request_id><result_url>" +
                     service.url(broken).toString().toUtf8() + "</result_url><thumb1_url>" +
                     service.url(broken).toString().toUtf8() +
                     "</thumb1_url></image_process_response>\n"));
    service.script(broken, ScriptedResponse::answer(200, "no image at all"));
    type(screen, QStringLiteral("Broken"));
    // The changed caption makes the stickers row start a run; the result cannot be decoded, so an
    // unknown-error alert shows and no editor opens.
    tapRow(screen, IndexPath(1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!AlertView::visibleAlerts().isEmpty(), ApplicationRoad::roadTimeoutMs);
    QCOMPARE(AlertView::visibleAlerts().first()->title(), localized("error_unknown"));
    QVERIFY(!screen->navigationController()->presentedViewController());
    // The screen leaves its processing state and hides the overlay after the failure.
    QVERIFY(!screen->isProcessing());
    QVERIFY(!overlayShown(screen));
}

void TestEffectSettings::backDuringASlowReRunFreesTheScreen() {
    ApplicationRoad road(*m_env);
    EffectSettingsViewController *screen = openOnRoad(road, QStringLiteral("Vintage Postcard"));
    QVERIFY(screen);
    auto *result = qobject_cast<ResultViewController *>(road.top());
    const QByteArray before = result->resutData();
    LocalServiceFixture &service = m_env->service();
    // The result answer is held back for 3000 ms, keeping the run in flight.
    service.script(QStringLiteral("/getresult"), ScriptedResponse::delayed(3000));
    type(screen, QStringLiteral("Slow"));
    // The meme row starts a run because the caption changed.
    tapRow(screen, IndexPath(1, 4));
    // Waiting for the request makes sure the run is under way before the checks below.
    QVERIFY(
        service.waitForRequests(QStringLiteral("/getresult"), 1, ApplicationRoad::roadTimeoutMs));
    QVERIFY(screen->isProcessing());
    QVERIFY(overlayShown(screen));

    // The apply button does nothing meanwhile; back leaves.
    QPointer<EffectSettingsViewController> guard(screen);
    // Called directly during the run; the sheet must stay.
    screen->apply();
    QVERIFY(presentedOptions(road.navigation()));
    Finger(barButton(screen, screen->backButton())).tap(QPoint(5, 5));
    QTRY_VERIFY(!presentedOptions(road.navigation()));
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // Back stops the manager and clears its delegate, so the late answer reaches no screen.
    QVERIFY(!client->isProcessing());
    QVERIFY(!client->delegate());
    // The screen may already be deleted, and only a live one is checked.
    if (guard) {
        QVERIFY(!guard->isProcessing());
        QVERIFY(!overlayShown(guard));
    }
    // The late answer changes nothing.
    QTest::qWait(3500);
    QVERIFY(!road.navigation()->presentedViewController());
    QCOMPARE(road.top(), result);
    // The result keeps its data from before the run.
    QCOMPARE(result->resutData(), before);
}

QTEST_MAIN(TestEffectSettings)
#include "tst_effectsettings.moc"
