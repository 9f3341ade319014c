/*
 * Tests the template grid of a group and the headers around it. The header placement of the two
 * flow layouts is checked on a bare grid fed by Squares; the banner, description and orientation
 * choosers are called directly. The full grid is shown through Stage, which sets the delegate's
 * current group, pushes a fresh SelectTemplateViewController, records its screenRequested signals
 * as "file mode" strings and reads category events back from the event log. init gives every test
 * a phone idiom and a new Stage, and cleanup destroys it, so no grid or request log carries over
 * between tests.
 */
#include "EventLogFixture.h"
#include "Finger.h"
#include "ScreenStage.h"

#include "Browsing/DeluxeCollectionReusableView.h"
#include "Browsing/GroupCollectionReusableView.h"
#include "Browsing/GroupTableViewCell.h"
#include "Browsing/PlatinumCollectionViewFlowLayout.h"
#include "Browsing/PlatinumSection.h"
#include "Browsing/SelectTemplateViewController.h"
#include "Browsing/TemplateCollectionViewCell.h"
#include "Browsing/TemplateCollectionViewFlowLayout.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/CollectionReusableView.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Window.h"
#include "Services/RemoteSettings.h"
#include "Shell/kelvoAppDelegate.h"

#include <QLabel>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;
using platform::CollectionView;
using platform::IndexPath;

namespace {

// Looks the key up in the main bundle, so expected texts follow whatever translation the bundle
// holds.
QString localized(const char *key) {
    return platform::Bundle::main().localizedString(QLatin1String(key));
}

// A plain grid of numbered squares under a header, for the layouts alone.
class Squares : public platform::CollectionViewDataSource {
public:
    // Sixty items make the content far taller than the 480-point view, so the scrolled rows have
    // tiles to pass.
    int numberOfItemsInSection(CollectionView *, int) override { return 60; }
    platform::CollectionViewCell *cellForItemAtIndexPath(CollectionView *view,
                                                         const IndexPath &indexPath) override {
        // The "square" and "header" identifiers must match those registered in headerPlacement.
        return view->dequeueReusableCell(QStringLiteral("square"), indexPath);
    }
    platform::CollectionReusableView *
    viewForSupplementaryElementOfKind(CollectionView *view, const QString &kind,
                                      const IndexPath &indexPath) override {
        return view->dequeueReusableSupplementaryView(kind, QStringLiteral("header"), indexPath);
    }
};

// The strong and most values passed to setMphotosstrong and setMphotos decide which photo screen a
// tap requests, as the tileOpensItsPhotoScreen rows show.
std::shared_ptr<Template> makeTemplate(const QString &title, qint32 strong, qint32 most) {
    auto entry = std::make_shared<Template>();
    entry->setTitle(title);
    entry->setMphotosstrong(strong);
    entry->setMphotos(most);
    return entry;
}

// Templates are titled "Effect 1", "Effect 2" and so on, all with zero counts. Tapping any of them
// therefore takes the single-photo path.
std::shared_ptr<Group> makeGroup(const QString &name, const QString &title, int templates) {
    auto group = std::make_shared<Group>();
    group->setName(name);
    group->setTitle(title);
    QList<std::shared_ptr<Template>> list;
    for (int index = 0; index < templates; ++index)
        list << makeTemplate(QStringLiteral("Effect %1").arg(index + 1), 0, 0);
    group->setTemplates(list);
    return group;
}

// The grid as a user meets it (ScreenStage), with a current group. Its requests are recorded.
class Stage : public ScreenStage {
public:
    // The context object is the receiver of the connection. It is declared after requests, so it
    // is destroyed first and disconnects the lambda before the list it writes to goes away.
    // Returns whether push succeeded.
    bool show(const std::shared_ptr<Group> &group) {
        delegate.setCurrentGroup(group);
        grid = std::make_shared<SelectTemplateViewController>();
        QObject::connect(grid.get(), &SelectTemplateViewController::screenRequested, &context,
                         [this](const QString &file, qint64 mode) {
                             requests << QStringLiteral("%1 %2").arg(file).arg(mode);
                         });
        return push(grid);
    }
    CollectionView *view() const { return grid->collectionView(); }
    platform::CollectionReusableView *header() const {
        return view()->supplementaryViewForElementKind(CollectionView::elementKindSectionHeader,
                                                       IndexPath(0, 0));
    }
    // Laying out first makes sure the cell exists before it is looked up and tapped at its centre.
    void tapItem(int item) {
        view()->layoutIfNeeded();
        platform::CollectionViewCell *cell = view()->cellForItemAtIndexPath(IndexPath(0, item));
        QVERIFY(cell);
        Finger(cell).tap(cell->rect().center());
    }
    // Collects one string per logged request whose e_action is template_selected_from_category.
    // Each string joins e_value and value1, value2 and so on with '|', stopping at the first
    // missing index. For example, "tapped|effect_1" comes from e_value "tapped" and value1
    // "effect_1".
    QStringList categoryEvents() {
        QStringList found;
        for (const ServiceRequest &request : events->eventsSoFar()) {
            if (EventLogFixture::item(request, QStringLiteral("e_action")) ==
                QLatin1String("template_selected_from_category")) {
                // The label, then the tiles it lists, as the log received them.
                QStringList parts{EventLogFixture::item(request, QStringLiteral("e_value"))};
                for (int index = 1;
                     QUrlQuery(request.query).hasQueryItem(QStringLiteral("value%1").arg(index));
                     ++index)
                    parts << EventLogFixture::item(request, QStringLiteral("value%1").arg(index));
                found << parts.join(QLatin1Char('|'));
            }
        }
        return found;
    }

    // Kept alive here after push so that the tests can reach the controller's view and title.
    std::shared_ptr<SelectTemplateViewController> grid;
    QStringList requests;
    QObject context;
};

} // namespace

class GroupGridTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void headerPlacement_data();
    void headerPlacement();
    void bannerForTheScreen_data();
    void bannerForTheScreen();
    void descriptionInTheUsersLanguage_data();
    void descriptionInTheUsersLanguage();
    void gridOfAGroup_data();
    void gridOfAGroup();
    void premiumHeaderStaysOnTop();
    void tileOpensItsPhotoScreen_data();
    void tileOpensItsPhotoScreen();
    void tapWithoutNetworkChangesNothing();
    void tabletHeadersShowTheGroup();
    void premiumBannerTurnsWithTheTablet_data();
    void premiumBannerTurnsWithTheTablet();
    void groupRowLooksSelected_data();
    void groupRowLooksSelected();

private:
    std::unique_ptr<Stage> m_stage;
};

void GroupGridTest::init() {
    // Every test starts on a phone. premiumBannerTurnsWithTheTablet switches to the pad idiom and
    // sets phone back itself.
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
    m_stage = std::make_unique<Stage>();
    // Stops the test at once if the event log fixture could not start, and shows its error.
    QVERIFY2(m_stage->events->isReady(), qPrintable(m_stage->events->errorString()));
}

void GroupGridTest::cleanup() {
    m_stage.reset();
}

void GroupGridTest::headerPlacement_data() {
    QTest::addColumn<bool>("platinum");
    // offset is the content offset y that is set; top is the expected header y in content
    // coordinates.
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<qreal>("top");
    // The template layout keeps the header on the visible top; the platinum one only follows a
    // pull past the top. Far down, the header is there although its own place is not shown.
    QTest::newRow("template, pulled down") << false << -60.0 << 0.0;
    QTest::newRow("template, at the top") << false << 0.0 << 0.0;
    QTest::newRow("template, scrolled") << false << 500.0 << 500.0;
    QTest::newRow("template, far down") << false << 1800.0 << 1800.0;
    // Pulled down, the platinum header follows to -60. Scrolled to 500, it stays at 0 and leaves
    // the screen with the tiles.
    QTest::newRow("platinum, pulled down") << true << -60.0 << -60.0;
    QTest::newRow("platinum, at the top") << true << 0.0 << 0.0;
    QTest::newRow("platinum, scrolled") << true << 500.0 << 0.0;
}

void GroupGridTest::headerPlacement() {
    QFETCH(bool, platinum);
    QFETCH(qreal, offset);
    QFETCH(qreal, top);
    // The layout is chosen per row, and its ownership then moves into the view.
    std::unique_ptr<platform::CollectionViewFlowLayout> layout;
    if (platinum)
        layout = std::make_unique<PlatinumCollectionViewFlowLayout>();
    else
        layout = std::make_unique<TemplateCollectionViewFlowLayout>();
    layout->setItemSize(QSizeF(100, 100));
    layout->setHeaderReferenceSize(QSizeF(320, 120));
    Squares squares;
    CollectionView view(std::move(layout));
    view.registerCellClass<platform::CollectionViewCell>(QStringLiteral("square"));
    view.registerSupplementaryViewClass<platform::CollectionReusableView>(
        CollectionView::elementKindSectionHeader, QStringLiteral("header"));
    view.setDataSource(&squares);
    view.resize(320, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Room above the content, as a grid pulled down past its top has.
    view.setContentInset(QMarginsF(0, 60, 0, 0));
    view.layoutIfNeeded();
    // Asks the layout whether a bounds change forces a new layout, even for an empty rect; the
    // test requires the answer yes.
    QVERIFY(view.collectionViewLayout()->shouldInvalidateLayoutForBoundsChange(QRectF()));
    view.setContentOffset(QPointF(0, offset));
    view.layoutIfNeeded();
    // Finds the header among the attributes of the visible rect, and yields an empty optional when
    // it is not there.
    const std::optional<platform::CollectionViewLayoutAttributes> attributes = [&] {
        for (const auto &element : view.collectionViewLayout()->layoutAttributesForElementsInRect(
                 QRectF(0, offset, 320, 480)))
            if (element.representedElementKind() == CollectionView::elementKindSectionHeader)
                return std::optional(element);
        return std::optional<platform::CollectionViewLayoutAttributes>();
    }();
    QVERIFY(attributes);
    QCOMPARE(attributes->frame(), QRectF(0, top, 320, 120));
    // A zIndex of 2 is what puts the header above the tiles.
    QCOMPARE(attributes->zIndex(), 2);
    // The header on show stands there, above the tiles it covers.
    QCOMPARE(view.contentOffset().y(), offset);
    platform::CollectionReusableView *header = view.supplementaryViewForElementKind(
        CollectionView::elementKindSectionHeader, IndexPath(0, 0));
    // Above the content's top nothing is drawn: the scroll view's content starts there.
    if (top < 0)
        return;
    // For example, platinum scrolled: 0 + 120 <= 500, so the header must be gone, hidden, or at
    // least 119 points above the view's top.
    if (top + 120 <= offset) {
        // Scrolled away with the tiles.
        QVERIFY(!header || !header->isVisible() || header->mapTo(&view, QPoint(0, 0)).y() < -119);
        return;
    }
    QVERIFY(header && header->isVisible());
    // The header's y in the view is top minus offset. Template, pulled down: 0 - (-60) = 60 points
    // from the top.
    QCOMPARE(header->mapTo(&view, QPoint(0, 0)).y(), qRound(top - offset));
    const QPoint middle = header->mapTo(&view, header->rect().center());
    // The widget under the header's centre must be the header or one of its children, which proves
    // it is drawn above the tiles.
    QWidget *seen = view.childAt(middle);
    QVERIFY(seen == header || header->isAncestorOf(seen));
}

void GroupGridTest::bannerForTheScreen_data() {
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QString>("banner");
    // Only 667-point screens get the -667h banner, in either orientation, even at 667.6. The 568
    // and 736 screens fall back to the plain banner.
    QTest::newRow("568 high") << QSizeF(320, 568) << "banner_deluxe_bgr.png";
    QTest::newRow("667 high") << QSizeF(375, 667) << "banner_deluxe_bgr-667h.png";
    QTest::newRow("667 wide, a fraction over")
        << QSizeF(667.6, 375) << "banner_deluxe_bgr-667h.png";
    QTest::newRow("736 high") << QSizeF(414, 736) << "banner_deluxe_bgr.png";
}

void GroupGridTest::bannerForTheScreen() {
    QFETCH(QSizeF, screen);
    QFETCH(QString, banner);
    QCOMPARE(PlatinumSection::bannerNameForScreen(screen), banner);
    // The bundle has each banner, and the header is as large as the banner of this screen.
    QVERIFY(!platform::Image::named(banner).isNull());
    // The premium header's size is taken from the plain banner image.
    QCOMPARE(PlatinumSection::deluxeSize(),
             platform::Image::named(QStringLiteral("banner_deluxe_bgr.png")).size());
}

void GroupGridTest::descriptionInTheUsersLanguage_data() {
    QTest::addColumn<QVariantMap>("descriptions");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    // The rows require the user's language first, then English, and an empty string when neither
    // is there.
    const QVariantMap both{{"en", "Exclusive"}, {"de", "Exklusiv"}};
    QTest::newRow("the user's language") << both << "de"
                                         << "Exklusiv";
    QTest::newRow("else English") << both << "fr"
                                  << "Exclusive";
    QTest::newRow("neither") << QVariantMap{{"de", "Exklusiv"}} << "fr"
                             << "";
    QTest::newRow("none at all") << QVariantMap() << "en"
                                 << "";
}

void GroupGridTest::descriptionInTheUsersLanguage() {
    QFETCH(QVariantMap, descriptions);
    QFETCH(QString, language);
    QTEST(PlatinumSection::descriptionFor(descriptions, language), "shown");
}

void GroupGridTest::gridOfAGroup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("templates");
    QTest::addColumn<bool>("header");
    QTest::newRow("ordinary group") << "art" << 7 << false;
    QTest::newRow("ordinary group without templates") << "mag" << 0 << false;
    QTest::newRow("premium group") << "platinum" << 6 << true;
    QTest::newRow("premium group without templates") << "platinum" << 0 << true;
}

void GroupGridTest::gridOfAGroup() {
    QFETCH(QString, name);
    QFETCH(int, templates);
    QFETCH(bool, header);
    // Remote settings supply the promo text that the premium header's description label must show.
    RemoteSettings::remoteSetting()->checkMirelleSettingsFromData(
        R"({"premium_promo_text": {"en": "Effects for members", "de": "Effekte"}})");
    Stage &stage = *m_stage;
    // A leftover current template shows that showing a group clears it.
    stage.delegate.setCurrentTemplate(makeTemplate(QStringLiteral("Left over"), 0, 0));
    // The newline in the title is dropped in the controller's title, which gives "PopArt".
    QVERIFY(stage.show(makeGroup(name, QStringLiteral("Pop\nArt"), templates)));
    QCOMPARE(stage.grid->title(), QStringLiteral("PopArt"));
    QVERIFY(!stage.delegate.currentTemplate());
    stage.view()->layoutIfNeeded();
    QCOMPARE(stage.view()->numberOfItemsInSection(0), templates);
    QVERIFY(!stage.view()->visibleCells().isEmpty() || templates == 0);
    if (templates > 0) {
        auto *first = qobject_cast<TemplateCollectionViewCell *>(
            stage.view()->cellForItemAtIndexPath(IndexPath(0, 0)));
        QVERIFY(first);
        QCOMPARE(first->title(), QStringLiteral("Effect 1"));
        QCOMPARE(first->size(), TemplateCollectionViewCell::cellSize().toSize());
        // Tiles start 9 points in, under the header when there is one.
        const qreal headerHeight = header ? PlatinumSection::deluxeSize().height() : 0;
        // The first tile sits 9 points from the left and 9 points below the header, or below the
        // top when there is no header.
        QCOMPARE(first->mapTo(stage.view(), QPoint(0, 0)), QPoint(9, int(headerHeight + 9)));
    }
    auto *section = qobject_cast<PlatinumSection *>(stage.header());
    // Only the group named "platinum" gets a PlatinumSection header.
    QCOMPARE(section != nullptr, header);
    if (header) {
        QVERIFY(section->isVisible());
        QCOMPARE(section->size(), PlatinumSection::deluxeSize().toSize());
        QCOMPARE(section->descriptionLabel()->text(), QStringLiteral("Effects for members"));
        QVERIFY(!section->imageView()->pixmap().isNull());
    }
}

void GroupGridTest::premiumHeaderStaysOnTop() {
    Stage &stage = *m_stage;
    auto group = makeGroup(QStringLiteral("platinum"), QStringLiteral("Premium"), 30);
    QVERIFY(stage.show(group));
    CollectionView *view = stage.view();
    view->layoutIfNeeded();
    // The user drags the tiles up by a long way.
    Finger(view).drag(QPoint(150, 400), QPoint(150, 40), 20);
    QTRY_VERIFY(view->contentOffset().y() > 200);
    view->layoutIfNeeded();
    platform::CollectionReusableView *header = stage.header();
    QVERIFY(header && header->isVisible());
    // Although the content has scrolled, the premium header stays at the view's top.
    QCOMPARE(header->mapTo(view, QPoint(0, 0)).y(), 0);
    // The tiles pass beneath it.
    QWidget *seen = view->childAt(header->mapTo(view, header->rect().center()));
    QVERIFY(seen == header || header->isAncestorOf(seen));
}

void GroupGridTest::tileOpensItsPhotoScreen_data() {
    QTest::addColumn<int>("strong");
    QTest::addColumn<int>("most");
    QTest::addColumn<QString>("request");
    // Zero counts request TemplateViewController with mode -3. A strong count of 2 or a most count
    // of 1 requests MultiTemplateViewController with mode 0.
    QTest::newRow("one photo") << 0 << 0 << "TemplateViewController -3";
    QTest::newRow("two photos") << 2 << 0 << "MultiTemplateViewController 0";
    QTest::newRow("up to one photo") << 0 << 1 << "MultiTemplateViewController 0";
}

void GroupGridTest::tileOpensItsPhotoScreen() {
    QFETCH(int, strong);
    QFETCH(int, most);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A stored caption under "text" and Animation set to false let the test see the tap remove the
    // one and turn on the other.
    defaults.setObject(QStringLiteral("old caption"), QStringLiteral("text"));
    defaults.setBool(false, QStringLiteral("Animation"));
    Stage &stage = *m_stage;
    auto group = makeGroup(QStringLiteral("art"), QStringLiteral("Art"), 5);
    const std::shared_ptr<Template> tapped = makeTemplate(QStringLiteral("Tapped"), strong, most);
    QList<std::shared_ptr<Template>> templates = group->templates();
    // Swapping the second template lets tapItem(1) hit the template whose counts vary by row.
    templates[1] = tapped;
    group->setTemplates(templates);
    QVERIFY(stage.show(group));
    stage.tapItem(1);
    QFETCH(QString, request);
    QCOMPARE(stage.requests, QStringList{request});
    QCOMPARE(stage.delegate.currentTemplate(), tapped);
    QVERIFY(!defaults.objectForKey(QStringLiteral("text")).isValid());
    QVERIFY(defaults.boolForKey(QStringLiteral("Animation")));
    // After the tap, the watermark flag must mirror the remote logo setting.
    QCOMPARE(defaults.boolForKey(QStringLiteral("watermark")),
             RemoteSettings::remoteSetting()->logoRequired());
    // The event names the template, then the tiles wholly on show, in row order.
    QCOMPARE(stage.categoryEvents(),
             QStringList{"tapped|effect_1|tapped|effect_3|effect_4|effect_5"});
}

void GroupGridTest::tapWithoutNetworkChangesNothing() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("old caption"), QStringLiteral("text"));
    Stage &stage = *m_stage;
    QVERIFY(stage.show(makeGroup(QStringLiteral("art"), QStringLiteral("Art"), 3)));
    // With the network status at 0, the tap must raise exactly one no-internet alert and change
    // nothing: no request, no current template, the old caption and no category event.
    stage.setNetworkStatus(0);
    stage.tapItem(0);
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(AlertView::visibleAlerts().first()->message(), localized("message_nointernet"));
    QVERIFY(stage.requests.isEmpty());
    QVERIFY(!stage.delegate.currentTemplate());
    QCOMPARE(defaults.objectForKey(QStringLiteral("text")).toString(),
             QStringLiteral("old caption"));
    QVERIFY(stage.categoryEvents().isEmpty());
}

void GroupGridTest::tabletHeadersShowTheGroup() {
    GroupCollectionReusableView plain;
    plain.setGroupTitle(QStringLiteral("Pop\nArt"));
    // The plain tablet header drops the newline, while the premium one keeps it. Its description
    // comes from the bundle, not from remote settings.
    QCOMPARE(plain.groupTitle(), QStringLiteral("PopArt"));
    QCOMPARE(plain.groupNameLabel()->text(), QStringLiteral("PopArt"));
    DeluxeCollectionReusableView premium;
    premium.setGroupTitle(QStringLiteral("Deluxe\nEffects"));
    QCOMPARE(premium.groupLabel()->text(), QStringLiteral("Deluxe\nEffects"));
    QCOMPARE(premium.descriptionLabel()->text(), localized("exclusive_group_description"));
}

void GroupGridTest::premiumBannerTurnsWithTheTablet_data() {
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("banner");
    // Orientations 1 and 2 take the portrait banner; 3, 4 and 0 take the landscape one.
    QTest::newRow("portrait") << 1 << "banner_deluxe_bgr-portrait.png";
    QTest::newRow("upside down") << 2 << "banner_deluxe_bgr-portrait.png";
    QTest::newRow("landscape right") << 3 << "banner_deluxe_bgr-landscape.png";
    QTest::newRow("landscape left") << 4 << "banner_deluxe_bgr-landscape.png";
    QTest::newRow("none reported") << 0 << "banner_deluxe_bgr-landscape.png";
}

void GroupGridTest::premiumBannerTurnsWithTheTablet() {
    QFETCH(int, orientation);
    QFETCH(QString, banner);
    QCOMPARE(DeluxeCollectionReusableView::bannerNameForOrientation(orientation), banner);
    // Orientation 0 is only checked through the name function and is never set on the application.
    if (orientation == 0)
        return;
    // The header is built on a pad in portrait. Pixmap sizes stand in for which banner image is
    // shown.
    platform::Device::setIdiom(platform::Device::Idiom::Pad);
    Application &application = Application::shared();
    QVERIFY(application.setStatusBarOrientation(Application::Orientation::Portrait));
    DeluxeCollectionReusableView header;
    QCOMPARE(
        header.imageView()->pixmap().size(),
        platform::Image::named(QStringLiteral("banner_deluxe_bgr-portrait.png")).pixmap().size());
    // Turning the tablet swaps the banner at once.
    QVERIFY(application.setStatusBarOrientation(Application::Orientation(orientation)));
    QCOMPARE(header.imageView()->pixmap().size(), platform::Image::named(banner).pixmap().size());
    // Puts back portrait and phone, because init resets only the idiom.
    QVERIFY(application.setStatusBarOrientation(Application::Orientation::Portrait));
    platform::Device::setIdiom(platform::Device::Idiom::Phone);
}

void GroupGridTest::groupRowLooksSelected_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<int>("borderAlpha");
    // A half-point grey border blends half into the fill; a whole point is the border's grey.
    QTest::newRow("unselected") << false << QColor(240, 240, 240) << 128;
    QTest::newRow("selected") << true << QColor(217, 236, 247) << 255;
}

void GroupGridTest::groupRowLooksSelected() {
    QFETCH(bool, selected);
    QFETCH(QColor, fill);
    QFETCH(int, borderAlpha);
    GroupTableViewCell row;
    row.resize(300, 60);
    row.setSelected(selected);
    const QImage drawn = row.grab().toImage();
    // The fill is sampled in the middle of the row, the border on its top pixel row.
    QCOMPARE(QColor(drawn.pixel(150, 30)), fill);
    const QColor edge(drawn.pixel(150, 0));
    // For example, unselected red: (208·128 + 240·127) / 255 = 223.9, so 224. Selected, the result
    // is the border's 208.
    const auto blended = [&](int border, int inner) {
        return qRound((border * borderAlpha + inner * (255 - borderAlpha)) / 255.0);
    };
    // Red and blue may each be off by up to 8; green is not checked. A failure prints the sampled
    // colour.
    QVERIFY2(qAbs(edge.red() - blended(208, fill.red())) <= 8 &&
                 qAbs(edge.blue() - blended(208, fill.blue())) <= 8,
             qPrintable(edge.name()));
}

QTEST_MAIN(GroupGridTest)
#include "tst_groupgrid.moc"
