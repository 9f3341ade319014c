/*
 * Qt Test cases that drive the tablet home screen, IpadRootViewController, as a user would: taps,
 * wheel and drag gestures, and Ctrl+R turns of the window. A Stage built on ScreenStage gives the
 * delegate a fixed eight-group catalogue and shows the home as the only screen of the navigation
 * controller. It records every screen the home asks for through screenRequested. Each data row
 * gets a fresh Stage in init, after the orientation is reset to portrait and the stored
 * current-group key is removed; cleanup destroys it. The cases check row contents and colours,
 * restoring the stored group, and what group and template taps request, log and store under each
 * network status. They also check the premium look, and that layout and scrolling still work after
 * a turn.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "ScreenStage.h"

#include "Browsing/DeluxeCollectionReusableView.h"
#include "Browsing/GroupCollectionReusableView.h"
#include "Browsing/GroupTableViewCell.h"
#include "Browsing/IpadRootViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Shell/BaseViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QLabel>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;
using platform::CollectionView;
using platform::IndexPath;
using GroupList = kelvoAppDelegate::GroupList;
using Orientation = Application::Orientation;

namespace {

// One screenRequested emission: the interface file, the mode (kept as quilleryType) and whether a
// form sheet was asked for; the defaults of 0 and false match a request that sets neither.
struct ScreenRequest {
    QString interfaceFile;
    qint64 quilleryType = 0;
    bool formSheet = false;
};

// Builds a group whose templates are titled from its name and numbered from 1, and each template
// names the group; makeGroup("sketch", 7, 12) gives "sketch 1" to "sketch 12". `fresh` becomes the
// new-templates count shown in the row subtitle.
std::shared_ptr<Group> makeGroup(const QString &name, qint64 groupId, int templates,
                                 int fresh = 0) {
    auto group = std::make_shared<Group>();
    group->setName(name);
    // Only "featured" gets a title with a line feed, so the header test can check that such a
    // title is shown on one line.
    group->setTitle(name == QLatin1String("featured") ? QStringLiteral("Feat\nured") : name);
    group->setGroupId(groupId);
    group->setNewTemplatesNumber(fresh);
    QList<std::shared_ptr<Template>> list;
    for (int index = 0; index < templates; ++index) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("%1 %2").arg(name).arg(index + 1));
        entry->setGroup(name);
        list.append(entry);
    }
    group->setTemplates(list);
    return group;
}

// The rows of the test catalogue, in order.
enum Row { Featured, Sketch, Editor, Stickers, Platinum, Christmass, Promo, Empty, RowCount };

// A new list of new groups on each call, in Row order, so a test may change it before show.
// Editor, stickers and promo carry negative ids and no templates; featured has 12 (3 new), sketch
// 12, platinum 4, christmass 2, and empty has a positive id but no templates.
GroupList testCatalogue() {
    return {makeGroup(QStringLiteral("featured"), 1, 12, 3),
            makeGroup(QStringLiteral("sketch"), 7, 12),
            makeGroup(QStringLiteral("editor"), -1, 0),
            makeGroup(QStringLiteral("stickers"), -2, 0),
            makeGroup(QStringLiteral("platinum"), 5, 4),
            makeGroup(QStringLiteral("christmass"), 12, 2),
            makeGroup(QStringLiteral("promo"), -5, 0),
            makeGroup(QStringLiteral("empty"), 20, 0)};
}

// The tablet as its user meets it (ScreenStage): the delegate with a test catalogue, and the
// tablet home as the only screen of the window's navigation controller. The screens its taps
// ask for are recorded.
class Stage : public ScreenStage {
public:
    // The catalogue is set here, before show builds the home; listsStayReachableAfterATurn
    // replaces it, again before show.
    Stage() : ScreenStage(FirstScreen::None) { delegate.setArrGroups(testCatalogue()); }

    // A new home is created on each call, so user defaults a case wants read must be written
    // before show. The lambda uses `context` as its connection context, so the connection ends
    // when the Stage is destroyed. The stack is replaced without animation, and the result is
    // whether showWindow succeeded.
    bool show() {
        home = std::make_shared<IpadRootViewController>();
        QObject::connect(home.get(), &IpadRootViewController::screenRequested, &context,
                         [this](const QString &file, qint64 mode, bool sheet) {
                             requests.append({file, mode, sheet});
                         });
        navigation->setViewControllers({home}, false);
        return showWindow();
    }
    // The delegate's list is optional; an empty list stands for an unset one. The group pointers
    // are the delegate's own, so comparing them with currentGroup compares identity.
    GroupList catalogue() { return delegate.arrGroups().value_or(GroupList()); }
    platform::TableView *table() const { return home->groupsTableView(); }
    CollectionView *grid() const { return home->templateCollectionView(); }
    // qobject_cast yields null when the row's cell is not a GroupTableViewCell, which groupRows
    // checks before using it.
    GroupTableViewCell *row(int index) const {
        return qobject_cast<GroupTableViewCell *>(table()->cellForRow(index));
    }

    // The current selection is cleared first, so any row selected afterwards was chosen by the
    // home's reaction to the tap. The row is then scrolled into view so its cell is within the
    // table, and tapped at its centre mapped into table coordinates. `index` must name a row whose
    // cell exists once scrolled.
    void tapRow(int index) {
        table()->selectRow(table()->indexForSelectedRow(), false,
                           platform::TableView::ScrollPosition::None);
        table()->scrollRectToVisible(table()->rectForRow(index), false);
        QWidget *cell = table()->cellForRow(index);
        Finger(table()).tap(cell->mapTo(table(), cell->rect().center()));
    }
    // Layout runs first so the grid's cells exist; false when item `item` of section 0 has no
    // cell, for example when the current group has fewer templates.
    bool tapTemplate(int item) {
        grid()->layoutIfNeeded();
        platform::CollectionViewCell *cell = grid()->cellForItemAtIndexPath(IndexPath(0, item));
        if (!cell)
            return false;
        Finger(grid()).tap(cell->mapTo(grid(), cell->rect().center()));
        return true;
    }
    // The class of the section-0 header tells which look is active: GroupCollectionReusableView
    // for ordinary groups, DeluxeCollectionReusableView for the premium one.
    platform::CollectionReusableView *header() {
        grid()->layoutIfNeeded();
        return grid()->supplementaryViewForElementKind(CollectionView::elementKindSectionHeader,
                                                       IndexPath(0, 0));
    }
    // Empty when there is no left item or it has no custom view; otherwise the custom view's
    // object name, which the cases compare with image names such as "ic_info.png".
    QString leftButtonName() {
        const std::shared_ptr<platform::BarButtonItem> item =
            home->navigationItem()->leftBarButtonItem();
        return item && item->customView() ? item->customView()->objectName() : QString();
    }
    // Ctrl+R, as the desktop user turns the tablet; false when the window did not turn.
    bool turn() {
        // The shortcut is sent only once the window is active; if it never becomes active, turn
        // returns false without pressing anything.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // A turn swaps width and height, for example 768x1024 to 1024x768, and qWaitFor polls
        // until the window has that size or its timeout ends.
        const QSize turned = window.size().transposed();
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        return QTest::qWaitFor([&] { return window.size() == turned; });
    }

    // Replaced on each show.
    std::shared_ptr<IpadRootViewController> home;
    // Every request since the last show, in order, and never cleared.
    QList<ScreenRequest> requests;
    // Declared last, so it is destroyed first and the lambda is disconnected before `requests`
    // goes away.
    QObject context;
};

} // namespace

class TabletHomeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupRows_data();
    void groupRows();
    void restoresStoredGroup_data();
    void restoresStoredGroup();
    void groupTap_data();
    void groupTap();
    void templateTap_data();
    void templateTap();
    void premiumGroupChangesTheLook();
    void premiumHeaderShowsItsBannerWhole_data();
    void premiumHeaderShowsItsBannerWhole();
    void premiumBarSpansTheTurnedWidth_data();
    void premiumBarSpansTheTurnedWidth();
    void messengerButtonStaysThroughAGroupTap();
    void rotationFollowsTheWindow_data();
    void rotationFollowsTheWindow();
    void listsStayReachableAfterATurn_data();
    void listsStayReachableAfterATurn();

private:
    // Created in init and destroyed in cleanup, so no window, home or recorded request carries
    // over between rows.
    std::unique_ptr<Stage> m_stage;
};

void TabletHomeTest::initTestCase() {
    // Set once for the whole run, before any Stage exists.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
}

void TabletHomeTest::init() {
    // Portrait and no stored group are set before the Stage is built, so every row starts from the
    // same screen.
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    platform::UserDefaults::standard().removeObjectForKey(IpadRootViewController::currentGroupKey);
    m_stage = std::make_unique<Stage>();
    // Fails the row, with the event fixture's own error text, when it could not be prepared.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void TabletHomeTest::cleanup() {
    // The stage goes first, so no home is alive when the orientation and state change below.
    m_stage.reset();
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    Application::shared().enterState(Application::State::Inactive);
}

// Subtitles are built from the same localized strings the cell uses, e.g. "12 <effects> (+3
// <new>)" for featured; a group without templates has an empty subtitle, and only the promotion
// carries a badge.
void TabletHomeTest::groupRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("promoBadge");
    const platform::Bundle &bundle = platform::Bundle::main();
    const QString effects = bundle.localizedString(QStringLiteral("screen_select_effects"));
    const QString fresh = bundle.localizedString(QStringLiteral("screen_select_new"));
    QTest::newRow("twelve, three new")
        << int(Featured) << QStringLiteral("12 %1 (+3 %2)").arg(effects, fresh) << false;
    QTest::newRow("twelve, none new")
        << int(Sketch) << QStringLiteral("12 %1").arg(effects) << false;
    QTest::newRow("no templates") << int(Editor) << QString() << false;
    QTest::newRow("promotion") << int(Promo) << QString() << true;
}

void TabletHomeTest::groupRows() {
    QFETCH(int, row);
    QFETCH(QString, subtitle);
    QFETCH(bool, promoBadge);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // All eight catalogue groups become rows, the empty one included.
    QCOMPARE(stage.table()->numberOfRows(), int(RowCount));
    GroupTableViewCell *cell = stage.row(row);
    QVERIFY(cell);
    QCOMPARE(cell->height(), IpadRootViewController::rowHeight);
    // The title is the group's own, so for featured it still holds the line feed.
    QCOMPARE(cell->mainLabel()->text(), stage.catalogue().at(row)->title());
    QCOMPARE(cell->subtitleLabel()->text(), subtitle);
    // The group's picture centred on a 64-point square; the promotion's badge in its corner.
    const QImage image = cell->groupImageView()->pixmap().toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // The centre of the 64-point square is always opaque; the pixel at (1,1) is opaque only under
    // the promotion badge.
    QCOMPARE(qAlpha(image.pixel(32, 32)), 255);
    QCOMPARE(qAlpha(image.pixel(1, 1)), promoBadge ? 255 : 0);
    // A selected row is light blue, the others light grey.
    stage.table()->selectRow(row, false, platform::TableView::ScrollPosition::None);
    const QImage drawn = cell->grab().toImage();
    // Sampled 3 points from the right edge at mid-height.
    QCOMPARE(QColor(drawn.pixel(cell->width() - 3, cell->height() / 2)), QColor(217, 236, 247));
    // The next row wraps around with % RowCount, so Promo (6) is compared with Empty (7) and the
    // last row with the first; it is never the selected row.
    QCOMPARE(QColor(stage.row((row + 1) % RowCount)
                        ->grab()
                        .toImage()
                        .pixel(cell->width() - 3, cell->height() / 2)),
             QColor(240, 240, 240));
}

// -100 means the key is never written. Christmass (5) is a valid row; RowCount (8) is one past the
// end; -1 is below it. The last two leave no current group.
void TabletHomeTest::restoresStoredGroup_data() {
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("current");
    QTest::newRow("never stored: the first") << qint64(-100) << int(Featured);
    QTest::newRow("a valid row") << qint64(Christmass) << int(Christmass);
    QTest::newRow("past the catalogue") << qint64(RowCount) << -1;
    QTest::newRow("negative") << qint64(-1) << -1;
}

void TabletHomeTest::restoresStoredGroup() {
    QFETCH(qint64, stored);
    QFETCH(int, current);
    Stage &stage = *m_stage;
    // Written before show, since the home reads it when it is built.
    if (stored != -100)
        platform::UserDefaults::standard().setInteger(stored,
                                                      IpadRootViewController::currentGroupKey);
    QVERIFY(stage.show());
    const GroupList groups = stage.catalogue();
    // Compared as pointers into the catalogue; null when the stored value names no row.
    QCOMPARE(stage.delegate.currentGroup(), current < 0 ? nullptr : groups.at(current));
    // The row of the current group is selected, the first without one.
    QCOMPARE(stage.table()->indexForSelectedRow(), current < 0 ? 0 : current);
    stage.grid()->layoutIfNeeded();
    // An empty grid without a current group; otherwise one item per template, e.g. 2 for
    // christmass.
    QCOMPARE(stage.grid()->numberOfItemsInSection(0),
             current < 0 ? 0 : int(groups.at(current)->templates().size()));
}

// `network` 0 is the no-network case. `screen` empty means no request is expected, and `label`
// empty means no category_selected event. Editor and stickers ask for the template screen with
// their group ids (-1, -2) as mode; the promotion asks for a form sheet with mode 0 and clears the
// pending process info. Only an ordinary group with a network becomes current.
void TabletHomeTest::groupTap_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("network");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("formSheet");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("becomesCurrent");
    QTest::addColumn<bool>("requestCleared");
    QTest::newRow("ordinary") << int(Sketch) << 2 << QString() << qint64(0) << false
                              << QStringLiteral("sketch") << true << false;
    QTest::newRow("editor") << int(Editor) << 2 << QStringLiteral("IpadTemplateViewController")
                            << qint64(-1) << false << QStringLiteral("editor") << false << false;
    QTest::newRow("stickers") << int(Stickers) << 1 << QStringLiteral("IpadTemplateViewController")
                              << qint64(-2) << false << QStringLiteral("stickers") << false
                              << false;
    QTest::newRow("promotion") << int(Promo) << 2
                               << QStringLiteral("MirellePromoViewController~ipad") << qint64(0)
                               << true << QString() << false << true;
    QTest::newRow("no network, ordinary")
        << int(Sketch) << 0 << QString() << qint64(0) << false << QString() << false << false;
    QTest::newRow("no network, editor")
        << int(Editor) << 0 << QString() << qint64(0) << false << QString() << false << false;
}

void TabletHomeTest::groupTap() {
    QFETCH(int, row);
    QFETCH(int, network);
    QFETCH(QString, screen);
    QFETCH(qint64, mode);
    QFETCH(bool, formSheet);
    QFETCH(QString, label);
    QFETCH(bool, becomesCurrent);
    QFETCH(bool, requestCleared);
    Stage &stage = *m_stage;
    // Featured is stored, so the cases can tell the stored row apart from the shown group set
    // below.
    platform::UserDefaults::standard().setInteger(Featured,
                                                  IpadRootViewController::currentGroupKey);
    QVERIFY(stage.show());
    const GroupList groups = stage.catalogue();
    // A group made current elsewhere (the premium banner) shows, though the stored row stays.
    stage.delegate.setCurrentGroup(groups.at(Christmass));
    // A fresh ProcessInfo is installed so the case can see whether the tap clears it; only the
    // promotion row expects it cleared.
    auto request = std::make_shared<ProcessInfo>();
    ProcessImageManager::defaultManager()->setProcessInfo(request);
    // Set after show and before the tap, so only the tap meets this status.
    stage.setNetworkStatus(network);

    stage.tapRow(row);

    if (screen.isEmpty()) {
        QVERIFY(stage.requests.isEmpty());
    } else {
        QCOMPARE(stage.requests.size(), 1);
        QCOMPARE(stage.requests.first().interfaceFile, screen);
        QCOMPARE(stage.requests.first().quilleryType, mode);
        QCOMPARE(stage.requests.first().formSheet, formSheet);
    }
    const QList<AlertView *> alerts = AlertView::visibleAlerts();
    // Exactly one alert with no network and none otherwise.
    QCOMPARE(alerts.size(), network == 0 ? 1 : 0);
    if (network == 0) {
        QCOMPARE(alerts.first()->tag(), BaseViewController::noInternetAlertTag);
        // Back to the stored row, not to the group shown.
        QCOMPARE(stage.table()->indexForSelectedRow(), int(Featured));
    }
    // Without becoming current, the group set above stays current.
    QCOMPARE(stage.delegate.currentGroup(),
             becomesCurrent ? groups.at(row) : groups.at(Christmass));
    // The stored key follows the current group as a row index: tapping Sketch stores 1, otherwise
    // Featured (0) stays.
    QCOMPARE(
        platform::UserDefaults::standard().integerForKey(IpadRootViewController::currentGroupKey),
        becomesCurrent ? qint64(row) : qint64(Featured));
    QCOMPARE(ProcessImageManager::defaultManager()->processInfo() == nullptr, requestCleared);
    if (row == Promo)
        QCOMPARE(stage.table()->indexForSelectedRow(), int(Christmass));
    if (network != 0 && (row == Editor || row == Stickers || becomesCurrent))
        QCOMPARE(stage.table()->indexForSelectedRow(), row);
    if (becomesCurrent) {
        stage.grid()->layoutIfNeeded();
        // The grid now holds the tapped group's templates, 12 for sketch.
        QCOMPARE(stage.grid()->numberOfItemsInSection(0), int(groups.at(row)->templates().size()));
    }
    const QList<ServiceRequest> logged = stage.eventsOf(QStringLiteral("category_selected"));
    // One event whose e_value is the group's name, or none when `label` is empty.
    QCOMPARE(logged.size(), label.isEmpty() ? 0 : 1);
    if (!label.isEmpty())
        QCOMPARE(EventLogFixture::item(logged.first(), QStringLiteral("e_value")), label);
}

// The event name depends on the group: featured gives "popular", christmass "xmas", and platinum
// the general category event; with no network nothing is logged.
void TabletHomeTest::templateTap_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("network");
    QTest::addColumn<QString>("event");
    QTest::newRow("featured") << int(Featured) << 2
                              << QStringLiteral("template_selected_from_popular");
    QTest::newRow("christmass") << int(Christmass) << 1
                                << QStringLiteral("template_selected_from_xmas");
    QTest::newRow("platinum") << int(Platinum) << 2
                              << QStringLiteral("template_selected_from_category");
    QTest::newRow("no network") << int(Sketch) << 0 << QString();
}

void TabletHomeTest::templateTap() {
    QFETCH(int, row);
    QFETCH(int, network);
    QFETCH(QString, event);
    Stage &stage = *m_stage;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Storing the row makes that group current at show, so the grid holds its templates. Item 1 is
    // its second template, so every group here needs at least two; christmass has exactly two.
    defaults.setInteger(row, IpadRootViewController::currentGroupKey);
    // The value "caption" is stored under the key "text"; a tap that goes through removes it.
    defaults.setObject(QStringLiteral("caption"), QStringLiteral("text"));
    // Stored as false, so a true value after the tap shows the tap set it.
    defaults.setBool(false, QStringLiteral("Animation"));
    QVERIFY(stage.show());
    stage.setNetworkStatus(network);
    QVERIFY(stage.tapTemplate(1));
    const std::shared_ptr<Template> tapped = stage.catalogue().at(row)->templates().at(1);
    if (event.isEmpty()) {
        // With no network: one alert, no request, no current template, and the "text" entry left
        // in place.
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QVERIFY(stage.requests.isEmpty());
        QCOMPARE(stage.delegate.currentTemplate(), nullptr);
        QVERIFY(defaults.objectForKey(QStringLiteral("text")).isValid());
        return;
    }
    QCOMPARE(stage.delegate.currentTemplate(), tapped);
    QVERIFY(!defaults.objectForKey(QStringLiteral("text")).isValid());
    QVERIFY(defaults.boolForKey(QStringLiteral("Animation")));
    QCOMPARE(stage.requests.size(), 1);
    QCOMPARE(stage.requests.first().interfaceFile, QStringLiteral("IpadTemplateViewController"));
    // Templates open the template screen with mode -3, unlike the group ids used by editor and
    // stickers.
    QCOMPARE(stage.requests.first().quilleryType, qint64(-3));
    const QList<ServiceRequest> logged = stage.eventsOf(event);
    QCOMPARE(logged.size(), 1);
    // e_value is the template's title with spaces as underscores: the second featured template,
    // "featured 2", is logged as "featured_2".
    QCOMPARE(EventLogFixture::item(logged.first(), QStringLiteral("e_value")),
             tapped->title().replace(QLatin1Char(' '), QLatin1Char('_')));
}

void TabletHomeTest::premiumGroupChangesTheLook() {
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // With no stored key, featured is current and shows the ordinary header.
    QVERIFY(qobject_cast<GroupCollectionReusableView *>(stage.header()));
    QCOMPARE(stage.header()->height(), IpadRootViewController::headerHeight);
    // A title with a line feed shows on one line.
    QCOMPARE(qobject_cast<GroupCollectionReusableView *>(stage.header())->groupNameLabel()->text(),
             QStringLiteral("Featured"));
    QCOMPARE(stage.leftButtonName(), QStringLiteral("ic_info.png"));

    // The Platinum row switches the header, the left button and the title view to their premium
    // forms.
    stage.tapRow(Platinum);
    auto *deluxe = qobject_cast<DeluxeCollectionReusableView *>(stage.header());
    QVERIFY(deluxe);
    QCOMPARE(deluxe->height(), IpadRootViewController::premiumHeaderHeight);
    // The premium header spans the full grid width.
    QCOMPARE(deluxe->width(), stage.grid()->width());
    const auto banner = [](const QString &name) {
        return platform::Image::named(name).pixmap().size();
    };
    // Upright, the banner is the portrait image at its own size.
    QCOMPARE(deluxe->imageView()->pixmap().size(), banner("banner_deluxe_bgr-portrait.png"));
    QCOMPARE(deluxe->descriptionLabel()->text(),
             platform::Bundle::localized("exclusive_group_description"));
    QCOMPARE(stage.leftButtonName(), QStringLiteral("ic_info_deluxe.png"));
    QCOMPARE(stage.home->navigationItem()->titleView()->objectName(),
             QStringLiteral("lumatic_deluxe.png"));
    // The premium banner follows the turn at once.
    Application::shared().setStatusBarOrientation(Orientation::LandscapeRight);
    QCOMPARE(
        qobject_cast<DeluxeCollectionReusableView *>(stage.header())->imageView()->pixmap().size(),
        banner("banner_deluxe_bgr-landscape.png"));

    // Tapping an ordinary group afterwards restores every piece of the ordinary look.
    stage.tapRow(Sketch);
    QVERIFY(qobject_cast<GroupCollectionReusableView *>(stage.header()));
    QCOMPARE(stage.leftButtonName(), QStringLiteral("ic_info.png"));
    QCOMPARE(stage.home->navigationItem()->titleView()->objectName(),
             QStringLiteral("lumatic.png"));
}

void TabletHomeTest::premiumHeaderShowsItsBannerWhole_data() {
    QTest::addColumn<int>("orientation");
    QTest::newRow("portrait") << int(Orientation::Portrait);
    QTest::newRow("landscape") << int(Orientation::LandscapeLeft);
}

void TabletHomeTest::premiumHeaderShowsItsBannerWhole() {
    QFETCH(int, orientation);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // Turned before the premium group is entered, so its header is built for this orientation.
    Application::shared().setStatusBarOrientation(Orientation(orientation));
    stage.tapRow(Platinum);
    auto *header = qobject_cast<DeluxeCollectionReusableView *>(stage.header());
    QVERIFY(header);
    // The banner, none of it cut off, across the header's width.
    const QRectF banner = header->imageView()->imageRect();
    // Half a point of slack on each side absorbs rounding of a scaled banner.
    QVERIFY2(QRectF(header->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(banner),
             qPrintable(QStringLiteral("banner at %1,%2 %3x%4 in a header %5 wide")
                            .arg(banner.x())
                            .arg(banner.y())
                            .arg(banner.width())
                            .arg(banner.height())
                            .arg(header->width())));
    // The banner is scaled to the header's whole width.
    QCOMPARE(qRound(banner.width()), header->width());
    // The title and the description lie under the banner's crown and name, drawn in its ink.
    const QImage picture = header->imageView()->pixmap().toImage();
    // The colour of the banner's crown and name.
    const QColor ink(75, 50, 24);
    int inkBottom = -1;
    // Finds the lowest image row holding a pixel whose summed red, green and blue differences from
    // the ink are under 24.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green()) +
                    std::abs(pixel.blue() - ink.blue()) <
                24)
                inkBottom = y;
        }
    // A banner without any ink-coloured pixel fails here, not in the label checks.
    QVERIFY(inkBottom > 0);
    // Maps that image row into header coordinates: for a 400-pixel-high picture drawn 200 points
    // high from top 0, an inkBottom of 99 gives 0 + 100 * 200 / 400 = 100.
    const qreal nameBottom = banner.top() + (inkBottom + 1) * banner.height() / picture.height();
    // Both labels must be visible, start at or below the name and end inside the header.
    for (const QLabel *label : {header->groupLabel(), header->descriptionLabel()}) {
        QVERIFY(label->isVisible());
        QVERIFY2(label->geometry().top() >= nameBottom,
                 qPrintable(QStringLiteral("%1 at %2, the name down to %3")
                                .arg(label->text())
                                .arg(label->geometry().top())
                                .arg(nameBottom)));
        QVERIFY(label->geometry().bottom() < header->height());
    }
}

// `landscape` says how the premium group is entered; one turn follows, so the bar expected is the
// one for the other orientation.
void TabletHomeTest::premiumBarSpansTheTurnedWidth_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("bar");
    // The premium group entered upright or in landscape, then the tablet turned.
    QTest::newRow("turned to landscape")
        << false << QStringLiteral("action_bar_deluxe-landscape.png");
    QTest::newRow("turned upright") << true << QStringLiteral("action_bar_deluxe-portrait.png");
}

void TabletHomeTest::premiumBarSpansTheTurnedWidth() {
    QFETCH(bool, landscape);
    QFETCH(QString, bar);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // The turn before entering the premium group makes it first appear in landscape.
    if (landscape)
        QVERIFY(stage.turn());
    stage.tapRow(Platinum);
    QVERIFY(stage.turn());

    // The bar's right end, where no item sits, shows the image drawn for the new width.
    platform::NavigationBar *navigationBar = stage.navigation->navigationBar();
    const QImage image = platform::Image::named(bar).pixmap().toImage();
    // The bar image must be exactly as wide as the bar, or the pixel comparison below means
    // nothing.
    QCOMPARE(image.width(), navigationBar->width());
    const QImage drawn = navigationBar->grab().toImage();
    // Samples the right 200 points every 7 points across and every 5 down, leaving out the bar's
    // bottom row, and needs exact pixel equality.
    for (int x = drawn.width() - 200; x < drawn.width(); x += 7)
        for (int y = 0; y < drawn.height() - 1; y += 5)
            QVERIFY2(drawn.pixel(x, y) == image.pixel(x, y),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
}

void TabletHomeTest::messengerButtonStaysThroughAGroupTap() {
    Stage &stage = *m_stage;
    // Set before show, so the home starts with the messenger button.
    stage.delegate.setFromFacebookMessenger(true);
    QVERIFY(stage.show());
    // Compared as the same item object, not as equal looks.
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->messengerBtn());
    stage.tapRow(Sketch);
    QCOMPARE(stage.home->navigationItem()->leftBarButtonItem(), stage.home->messengerBtn());
    // The next activation after the mark is cleared puts the info button back.
    stage.delegate.setFromFacebookMessenger(false);
    // Entering the active state is what makes the home look at the mark again.
    Application::shared().enterState(Application::State::Active);
    QCOMPARE(stage.leftButtonName(), QStringLiteral("ic_info.png"));
}

// Three columns of tiles upright in a 768-wide window, four in landscape at 1024 wide; upside down
// behaves as upright.
void TabletHomeTest::rotationFollowsTheWindow_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("portrait") << int(Orientation::Portrait) << QSize(768, 1024) << 3;
    QTest::newRow("landscape left") << int(Orientation::LandscapeLeft) << QSize(1024, 768) << 4;
    QTest::newRow("upside down") << int(Orientation::PortraitUpsideDown) << QSize(768, 1024) << 3;
}

void TabletHomeTest::rotationFollowsTheWindow() {
    QFETCH(int, orientation);
    QFETCH(QSize, window);
    QFETCH(int, columns);
    Stage &stage = *m_stage;
    QVERIFY(stage.show());
    // A turn away first, so that every row turns the device.
    Application::shared().setStatusBarOrientation(Orientation::LandscapeRight);
    // The second call must report success, since it is the one under test.
    QVERIFY(Application::shared().setStatusBarOrientation(Orientation(orientation)));
    QCOMPARE(stage.window.size(), window);
    // The table fills the home's height, and the grid reaches the window's right edge.
    QCOMPARE(stage.table()->height(), stage.home->view()->height());
    QCOMPARE(stage.grid()->x() + stage.grid()->width(), window.width());
    // The header spans the new width; the tiles fill it by whole columns.
    QCOMPARE(stage.header()->width(), stage.grid()->width());
    // Left edges of the first columns + 1 tiles: with 3 columns, tile 3 opens the second line at
    // tile 0's x, so 3 distinct values remain. Featured has 12 tiles, enough for every row.
    QSet<int> lefts;
    for (int item = 0; item < columns + 1; ++item)
        lefts.insert(stage.grid()->cellForItemAtIndexPath(IndexPath(0, item))->x());
    QCOMPARE(lefts.size(), columns);
}

// `groups` picks the group table or the template grid, `count` its length, `landscape` whether it
// starts turned, and `wheel` wheel notches rather than drags.
void TabletHomeTest::listsStayReachableAfterATurn_data() {
    QTest::addColumn<bool>("groups");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("wheel");
    // The group list holds `count` groups; the grid shows a first group of `count` templates.
    // Each is scrolled in landscape or upright, then turned.
    QTest::newRow("group list that fits upright, dragged") << true << 14 << true << false;
    QTest::newRow("group list that fits upright, wheeled") << true << 14 << true << true;
    QTest::newRow("group list longer than upright") << true << 20 << true << false;
    QTest::newRow("template grid turned to landscape") << false << 60 << false << true;
    QTest::newRow("template grid turned upright") << false << 60 << true << false;
}

// Scrolled to its end, then turned: the list stays inside its new range, and a drag or the
// wheel takes it back to its first row.
void TabletHomeTest::listsStayReachableAfterATurn() {
    QFETCH(bool, groups);
    QFETCH(int, count);
    QFETCH(bool, landscape);
    QFETCH(bool, wheel);
    Stage &stage = *m_stage;
    GroupList catalogue = testCatalogue();
    if (groups) {
        // Extra groups of two templates each, named and numbered from the current size: 14 adds
        // more8 to more13 with ids 108 to 113.
        while (catalogue.size() < count)
            catalogue.append(makeGroup(QStringLiteral("more%1").arg(catalogue.size()),
                                       100 + catalogue.size(), 2));
    } else {
        // Featured is current at show when nothing is stored, so its `count` templates fill the
        // grid.
        catalogue.first() = makeGroup(QStringLiteral("featured"), 1, count);
    }
    stage.delegate.setArrGroups(catalogue);
    QVERIFY(stage.show());
    if (landscape)
        QVERIFY(stage.turn());
    // Both lists are driven through their ScrollView offsets.
    platform::ScrollView *list = groups ? static_cast<platform::ScrollView *>(stage.table())
                                        : static_cast<platform::ScrollView *>(stage.grid());
    // The first row: a group, or the header and the first line of tiles.
    const auto firstRowAtTop = [&] {
        // Layout first, so the header exists before it is looked up.
        stage.grid()->layoutIfNeeded();
        QWidget *first = groups ? stage.table()->cellForRow(0) : stage.header();
        // True only when that view exists, is visible and its top sits at the list's top edge.
        return first && first->isVisible() && first->mapTo(list, QPoint(0, 0)).y() == 0;
    };
    const auto scroll = [&](int by) {
        const QPoint middle = list->rect().center();
        if (wheel)
            Finger(list).wheel(middle, QPoint(0, by > 0 ? 120 : -120));
        else
            Finger(list).drag(middle - QPoint(0, by / 2), middle + QPoint(0, by / 2), 10, 60);
    };

    // Scrolls to the end, giving up after 100 gestures so the loop always ends; the comparison
    // below then fails.
    for (int step = 0; step < 100 && list->contentOffset().y() < list->maximumContentOffset().y();
         ++step)
        scroll(-300);
    // The content must be longer than the list in its starting orientation, or the turn would
    // prove nothing.
    QVERIFY(list->contentOffset().y() > 0);
    QCOMPARE(list->contentOffset().y(), list->maximumContentOffset().y());
    QVERIFY(!firstRowAtTop());
    QVERIFY(stage.turn());

    const qreal offset = list->contentOffset().y();
    // After the turn the offset must be within the new range, from 0 to the new maximum.
    QVERIFY2(offset >= 0 && offset <= list->maximumContentOffset().y(),
             qPrintable(QStringLiteral("offset %1 of at most %2")
                            .arg(offset)
                            .arg(list->maximumContentOffset().y())));
    // Back toward the top, again giving up after 100 gestures.
    for (int step = 0; step < 100 && !firstRowAtTop(); ++step)
        scroll(300);
    QVERIFY(firstRowAtTop());
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this file.
QTEST_MAIN(TabletHomeTest)
#include "tst_tablethome.moc"
