/*
 * Runs a home screen of kTableCount collection-view pages side by side in a paging scroll view,
 * with a sideways strip of title buttons lying over their tops. The category page lists the app
 * delegate's groups after the first three, and the other pages list the templates of one of those
 * first three groups; the pager and the strip agree through m_currentTable. loadView builds both
 * scroll views, and viewDidLoad makes the bar buttons and picks the category page. The first
 * viewWillAppear builds the pages and titles; m_tablesLoaded gates everything after that. A tap
 * stores the choice on the app delegate, sends an analytics action and emits screenRequested.
 */
#include "RootViewController.h"

#include "GroupCollectionViewCell.h"
#include "TemplateChoice.h"
#include "TemplateCollectionViewCell.h"
#include "TitleButton.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Processing/ProcessImageManager.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

using platform::CollectionView;
using platform::IndexPath;
using platform::ScrollView;

const QString RootViewController::analyticsName = QStringLiteral("Home");

namespace {

const QColor kTitleStripColor(35, 131, 198);
const QColor kOtherTitleColor = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
constexpr qreal kTileSpacing = 8;
constexpr qreal kSectionInset = 9;
constexpr int kTitleFontSize = 12;
constexpr int kCurrentTitleFontSize = 15;
// Ids of catalogue groups that groupSelected sends to other screens instead of the template list.
constexpr qint64 kEditorGroupId = -1;
constexpr qint64 kStickersGroupId = -2;
constexpr qint64 kPromotionGroupId = -5;

const QString kCategorySelectedEvent = QStringLiteral("category_selected");

// Title key of each page, by tag order.
const char *const kTitleKeys[RootViewController::kTableCount] = {
    "group_instagram", "group_halloween", "home_category", "group_featured"};

// Sizes are in pixels, so the title metrics in loadTitles match the fonts that updateTableTitle
// sets later.
QFont titleFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(bold);
    font.setPixelSize(pixelSize);
    return font;
}

// A bar button showing an image at its own size.
QToolButton *imageButton(const QPixmap &image) {
    // Borderless and unfocusable, so only the image shows in the navigation bar.
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // A null image leaves the button at its default size with no icon.
    if (!image.isNull()) {
        button->setIcon(QIcon(image));
        button->setIconSize(image.size());
        button->setFixedSize(image.size());
    }
    return button;
}

} // namespace

RootViewController::RootViewController() {
    // What the first frame shows of the bundle decodes on a worker while the launch goes on.
    QStringList images{QStringLiteral("ic_info.png"),
                       QStringLiteral("ic_fb_messenger_action_bar_back.png"),
                       QStringLiteral("lumatic.png")};
    // When the premium image name for the current analytics type is empty, there is nothing extra
    // to preload.
    const QString premium =
        GroupCollectionViewCell::premiumImageName(quint64(TWAnalitic::platinumType()));
    if (!premium.isEmpty())
        images.append(premium);
    // The returned handle is kept in the member for the object's life.
    m_imagesPreload = platform::Image::preloadNamed(images);
}

RootViewController::~RootViewController() {
    // Removed first, because the observer's block captures this and would otherwise call
    // showInfoBtn on a dead object.
    platform::NotificationCenter::defaultCenter().removeObserver(
        this, platform::Application::didBecomeActiveNotification);
    // The view goes after this object, in the base class: its pages must not call back.
    if (!isViewLoaded())
        return;
    // The pages and the pager exist only once the view has been loaded, which the early return
    // above guarantees.
    for (CollectionView *table : std::as_const(m_tables)) {
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
    m_tablesScrollView->setDelegate(nullptr);
}

platform::CollectionView *RootViewController::tableForTag(int tag) const {
    // QList::value gives nullptr for a tag outside the page range, so callers may pass -1.
    return m_tables.value(tag - kFirstTableTag);
}

QAbstractButton *RootViewController::titleButtonForTag(int tag) const {
    return m_titleButtons.value(tag - kFirstTableTag);
}

void RootViewController::loadView() {
    // The pager is created before the strip, so the strip is stacked above it.
    auto *screen = filledView(Qt::white);

    // The pager fills the view; the strip lies over the pages' top inset.
    m_tablesScrollView = new ScrollView(screen);
    m_tablesScrollView->setPagingEnabled(true);
    m_tablesScrollView->setBackgroundColor(Qt::white);
    m_tablesScrollView->setDelegate(this);
    m_titleScrollView = new ScrollView(screen);
    m_titleScrollView->setBackgroundColor(kTitleStripColor);
    // Placed at the top at titleStripHeight; layoutViews below re-places it, and it does the rest
    // only once the pages exist.
    m_titleScrollView->setGeometry(0, 0, screen->width(), titleStripHeight);
    setView(screen);
    layoutViews();
}

void RootViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Application::didBecomeActiveNotification, nullptr,
        [this](const platform::Notification &) { showInfoBtn(); });

    // The category page keeps only groups from the fourth on, and only when there are more than
    // three; with three or fewer it stays empty. The list is read once here.
    if (kelvoAppDelegate *delegate = appDelegate()) {
        const std::optional<kelvoAppDelegate::GroupList> groups = delegate->arrGroups();
        if (groups && groups->size() > 3)
            m_categoryGroups = groups->mid(3);
    }

    QToolButton *info = imageButton(platform::Image::named(QStringLiteral("ic_info.png")).pixmap());
    connect(info, &QToolButton::clicked, this, &RootViewController::clickInfo);
    m_btnInfo = std::make_shared<platform::BarButtonItem>(info);
    QToolButton *messenger = imageButton(
        platform::Image::named(QStringLiteral("ic_fb_messenger_action_bar_back.png")).pixmap());
    connect(messenger, &QToolButton::clicked, this, &RootViewController::openMessenger);
    m_btnMessenger = std::make_shared<platform::BarButtonItem>(messenger);

    // An image view at its image's size.
    auto *titleView = new QLabel;
    const QPixmap logo = platform::Image::named(QStringLiteral("lumatic.png")).pixmap();
    titleView->setPixmap(logo);
    // Fixed: a bar laid out while still narrow would otherwise keep it cut.
    titleView->setFixedSize(logo.deviceIndependentSize().toSize());
    navigationItem()->setTitleView(titleView);

    // The current page is chosen before the pages exist; loadTables reads m_currentTable to place
    // the pager on it.
    m_currentTable = kCategoryTableTag;
    // The pager is still empty here, so this offset does not change m_currentTable: pagerDidScroll
    // ignores scrolls while the view is hidden.
    m_tablesScrollView->setContentOffset(QPointF(2 * view()->width(), 0), true);
    setScreenName(analyticsName);
}

void RootViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The pages are built at the first appearance, once the pager has its final size; every later
    // appearance only resizes and re-places them.
    if (!m_tablesLoaded) {
        m_tablesLoaded = true;
        loadTables();
        loadTitles();
    }
    resizeTables();
    updateTableTitle();
    CacheManager::freeProcessedImages();
    // Re-applies m_currentTable to the pager and the strip, so the screen reopens on the page that
    // was current when it was left.
    updateTabView();
    // Also run whenever the application becomes active, so the left button follows whether the app
    // counts as opened from the messenger.
    showInfoBtn();
}

void RootViewController::viewDidAppear(bool animated) {
    // Every return to the home screen starts without a choice. A group change restarts the
    // preview loads, so none is set when there is none already.
    if (kelvoAppDelegate *delegate = appDelegate()) {
        if (delegate->currentGroup())
            delegate->setCurrentGroup(nullptr);
        delegate->setCurrentTemplate(nullptr);
    }
    BaseViewController::viewDidAppear(animated);
}

bool RootViewController::eventFilter(QObject *watched, QEvent *event) {
    // Only resizes of the root view trigger a new layout.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view())
        layoutViews();
    return BaseViewController::eventFilter(watched, event);
}

void RootViewController::layoutViews() {
    // Called from loadView and from resize events, which can come before the scroll views exist.
    if (!m_tablesScrollView || !m_titleScrollView)
        return;
    const QWidget *screen = m_tablesScrollView->parentWidget();
    m_tablesScrollView->setGeometry(screen->rect());
    // A slide still under way would end at the old width.
    platform::Animation::finish(m_titleRun);
    // The strip keeps its shown or hidden state, read from the target of its last slide rather
    // than from its frame while it moves.
    m_titleScrollView->setGeometry(titleStripFrame(m_titleTargetY == 0));
    if (m_tablesLoaded) {
        const qreal half = screen->width() * 0.5;
        // Half a width of inset on each side lets the first and last titles be scrolled to the
        // strip's centre.
        m_titleScrollView->setContentInset(QMarginsF(half, 0, half, 0));
        resizeTables();
        updateTabView();
    }
}

void RootViewController::loadTables() {
    ScrollView *pager = m_tablesScrollView;
    const qreal width = pager->width();
    const qreal height = pager->height();
    // With width 320 and four pages the content is 1280 wide, so each page is one full swipe.
    pager->setContentSize(QSizeF(kTableCount * width, height));
    pager->setDecelerationRate(ScrollView::decelerationRateFast);
    // On the current page before the pages come: a page outside the window makes no tiles
    // until it is scrolled to.
    pager->setContentOffset(QPointF((m_currentTable - kFirstTableTag) * width, 0), false);
    for (int index = 0; index < kTableCount; ++index) {
        const int tag = kFirstTableTag + index;
        auto *table = new CollectionView;
        // Known by its tag, with its tile registered, before it first asks for its items.
        m_tables.append(table);
        if (tag == kCategoryTableTag)
            table->registerCellClass<GroupCollectionViewCell>(
                GroupCollectionViewCell::reuseIdentifier);
        else
            table->registerCellClass<TemplateCollectionViewCell>(
                TemplateCollectionViewCell::reuseIdentifier);
        // Page n starts at x = n × width: with width 320, the page at index 2 starts at x 640.
        table->setGeometry(QRectF(index * width, 0, width, height).toRect());
        table->setDelegate(this);
        table->setDataSource(this);
        table->setBackgroundColor(Qt::white);
        // The first tiles start below the strip.
        table->setContentInset(QMarginsF(0, m_titleScrollView->height(), 0, 0));
        // Starts scrolled to the inset, so y is -stripHeight at rest; tableDidScroll treats y ≤ 0
        // as being at the top.
        table->setContentOffset(QPointF(0, -m_titleScrollView->height()));
        pager->addSubview(table);
    }
    // The pages were added after the strip was created, so the strip is raised again to stay on
    // top.
    m_titleScrollView->raise();
}

void RootViewController::loadTitles() {
    ScrollView *strip = m_titleScrollView;
    const qreal half = strip->width() * 0.5;
    strip->setContentInset(QMarginsF(half, 0, half, 0));
    const platform::Bundle &bundle = platform::Bundle::main();
    // Titles run left to right in tag order, 20 points apart, starting at x 5.
    int x = 5;
    for (int index = 0; index < kTableCount; ++index) {
        const int tag = kFirstTableTag + index;
        auto *button = new TitleButton(bundle.localizedString(QLatin1String(kTitleKeys[index])));
        button->setFont(titleFont(kTitleFontSize, false));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
        connect(button, &TitleButton::clicked, this, [this, tag] { selectTabAction(tag); });
        // Fitted to the current page's larger bold font, so no title is ever cut.
        const QFontMetrics metrics(titleFont(kCurrentTitleFontSize, true));
        const QSize fitting(metrics.horizontalAdvance(button->text()), metrics.height());
        // Taller than the strip by 5 on each side, which enlarges the tap area.
        button->setGeometry(x, -5, fitting.width() + 20, strip->height() + 10);
        strip->addSubview(button);
        m_titleButtons.append(button);
        // With a title 60 wide, the button is 80 wide at x 5, and the next title starts at 5 + 80
        // + 20 = 105.
        x = int(x + button->width() + 20);
    }
    // Sets the real fonts and colours and centres the current title.
    updateTableTitle();
}

void RootViewController::resizeTables() {
    ScrollView *pager = m_tablesScrollView;
    const qreal width = pager->width();
    const qreal height = pager->height();
    pager->setContentSize(QSizeF(kTableCount * width, height));
    // The pages follow the pager's width too, so that a view sized after the first
    // appearance still pages by whole pages.
    for (int index = 0; index < m_tables.size(); ++index) {
        // m_tables is in tag order, so the page at index i sits at i × width.
        m_tables.at(index)->setGeometry(QRectF(index * width, 0, width, height).toRect());
    }
}

void RootViewController::updateTableTitle() {
    QAbstractButton *current = nullptr;
    for (int index = 0; index < m_titleButtons.size(); ++index) {
        QAbstractButton *button = m_titleButtons.at(index);
        const bool isCurrent = kFirstTableTag + index == m_currentTable;
        // Every title is bold; the current one is larger.
        button->setFont(titleFont(isCurrent ? kCurrentTitleFontSize : kTitleFontSize, true));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, isCurrent ? QColor(Qt::white) : kOtherTitleColor);
        button->setPalette(palette);
        if (isCurrent)
            current = button;
    }
    if (!current)
        return;
    ScrollView *strip = m_titleScrollView;
    // Centres the current title: with a strip 320 wide and a button at x 150 that is 80 wide, the
    // offset is 150 − (160 − 40) = 30. The first title at x 5, 60 wide, gives −125, which the
    // half-width inset allows.
    const qreal offset = current->x() - (strip->width() * 0.5 - current->width() * 0.5);
    strip->setContentOffset(QPointF(qint64(offset), 0), true);
}

void RootViewController::updateTabView() {
    // Not animated, since this only brings the pager into line with m_currentTable after a layout
    // or appearance change.
    m_tablesScrollView->setContentOffset(
        QPointF((m_currentTable - kFirstTableTag) * m_tablesScrollView->width(), 0), false);
    updateTableTitle();
}

void RootViewController::selectTabAction(int tag) {
    // Before the pages exist, and for tags outside the page range, a tap does nothing.
    if (!m_tablesLoaded || tag < kFirstTableTag || tag >= kFirstTableTag + kTableCount)
        return;
    m_currentTable = tag;
    // Animated; the pager scrolls that this causes land on the same page in pagerDidScroll, so
    // m_currentTable is not changed again.
    m_tablesScrollView->setContentOffset(
        QPointF((tag - kFirstTableTag) * m_tablesScrollView->width(), 0), true);
    updateTableTitle();
}

int RootViewController::tagOfTable(const ScrollView *scrollView) const {
    for (int index = 0; index < m_tables.size(); ++index) {
        if (m_tables.at(index) == scrollView)
            return kFirstTableTag + index;
    }
    // -1 marks a scroll view that is not one of the pages, such as the pager or the strip.
    return -1;
}

std::shared_ptr<Group> RootViewController::groupForTable(int tag) {
    // The featured page uses group 0, the page tagged kInstagramTableTag group 1 and the one
    // tagged kHalloweenTableTag group 2; the category page and unknown tags have no group and
    // return null.
    int index = -1;
    switch (tag) {
    case kInstagramTableTag:
        index = 1;
        break;
    case kHalloweenTableTag:
        index = 2;
        break;
    case kFeaturedTableTag:
        index = 0;
        break;
    default:
        return nullptr;
    }
    kelvoAppDelegate *delegate = appDelegate();
    const std::optional<kelvoAppDelegate::GroupList> groups =
        delegate ? delegate->arrGroups() : std::nullopt;
    // A short or missing catalogue leaves the page empty.
    return groups ? groups->value(index) : nullptr;
}

std::shared_ptr<Template> RootViewController::templateAt(int tag, int row) {
    const std::shared_ptr<Group> group = groupForTable(tag);
    return group ? group->templates().value(row) : nullptr;
}

int RootViewController::numberOfItemsInSection(CollectionView *collectionView, int) {
    // A scroll view that is not a page gets tag -1 and so a count of 0.
    const int tag = tagOfTable(collectionView);
    if (tag == kCategoryTableTag)
        return int(m_categoryGroups.size());
    const std::shared_ptr<Group> group = groupForTable(tag);
    return group ? int(group->templates().size()) : 0;
}

platform::CollectionViewCell *
RootViewController::cellForItemAtIndexPath(CollectionView *collectionView,
                                           const IndexPath &indexPath) {
    const int tag = tagOfTable(collectionView);
    if (tag == kCategoryTableTag) {
        // A failed cast, or a row past the category list, returns the cell unfilled or null rather
        // than crashing.
        auto *cell = qobject_cast<GroupCollectionViewCell *>(collectionView->dequeueReusableCell(
            GroupCollectionViewCell::reuseIdentifier, indexPath));
        const std::shared_ptr<Group> group = m_categoryGroups.value(indexPath.row());
        if (cell && group) {
            cell->setGroupName(group->name());
            cell->setTitleText(group->title());
            cell->setType(2);
            if (group->groupId() == kPromotionGroupId)
                cell->setType(4);
            const qint32 fresh = group->newTemplatesNumber();
            // A count of 0 or less shows no counter; 3 new templates show "+3".
            cell->setCounterTitleText(fresh >= 1 ? QStringLiteral("+%1").arg(fresh) : QString());
        }
        return cell;
    }
    auto *cell = qobject_cast<TemplateCollectionViewCell *>(collectionView->dequeueReusableCell(
        TemplateCollectionViewCell::reuseIdentifier, indexPath));
    if (!cell)
        return nullptr;
    // A missing group or row passes null on to the cell.
    cell->fillWithTemplate(templateAt(tag, indexPath.row()));
    return cell;
}

QSizeF RootViewController::sizeForItemAtIndexPath(CollectionView *collectionView,
                                                  platform::CollectionViewFlowLayout *,
                                                  const IndexPath &) {
    // Every tile on a page has the same size, set by the page's cell class.
    return tagOfTable(collectionView) == kCategoryTableTag ? GroupCollectionViewCell::cellSize()
                                                           : TemplateCollectionViewCell::cellSize();
}

QMarginsF RootViewController::insetForSectionAtIndex(CollectionView *,
                                                     platform::CollectionViewFlowLayout *, int) {
    return {kSectionInset, kSectionInset, kSectionInset, kSectionInset};
}

qreal RootViewController::minimumLineSpacingForSectionAtIndex(CollectionView *,
                                                              platform::CollectionViewFlowLayout *,
                                                              int) {
    return kTileSpacing;
}

qreal RootViewController::minimumInteritemSpacingForSectionAtIndex(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return kTileSpacing;
}

void RootViewController::scrollViewDidScroll(ScrollView *scrollView) {
    if (!scrollView)
        return;
    // Scrolls of the title strip reach neither branch, since it is not a page.
    if (scrollView == m_tablesScrollView)
        pagerDidScroll();
    else if (tagOfTable(scrollView) != -1)
        tableDidScroll(scrollView);
}

void RootViewController::pagerDidScroll() {
    // While the screen is hidden, offset changes made by layout do not change the current page.
    if (!isViewLoaded() || !view()->isVisible())
        return;
    ScrollView *pager = m_tablesScrollView;
    const qreal width = pager->width();
    if (width <= 0)
        return;
    // Rounds to the nearest page: with width 320, an offset of 500 gives (500 + 160) / 320 = 2.06,
    // page 2.
    const int page = int((pager->contentOffset().x() + width * 0.5) / width);
    if (kFirstTableTag + page != m_currentTable) {
        m_currentTable = kFirstTableTag + page;
        updateTableTitle();
    }
    // Any sideways scroll of the pager brings a hidden strip back.
    if (m_titleTargetY != 0)
        moveTitleStrip(true);
}

void RootViewController::tableDidScroll(ScrollView *table) {
    ScrollView *strip = m_titleScrollView;
    // The strip's sideways position is noted before any slide starts, so it can be restored below.
    const qint64 notedX = qint64(strip->contentOffset().x());
    const qreal y = table->contentOffset().y();
    // The strip's own frame is no measure while it slides.
    const int hiddenY = titleStripFrame(false).y();
    if (y <= 0 && m_titleTargetY != 0) {
        moveTitleStrip(true);
    } else {
        // The previous y minus the new one, truncated: going from 100 to 130 gives −30, which
        // hides the strip; going from 130 to 120 gives 10, which shows it. Moves of under one
        // point in either direction give 0 and change nothing.
        const qint64 delta = qint64(m_currentScroll - y);
        if (delta < 0 && y > 0) {
            // m_titleTargetY keeps a slide that is already heading the same way from being started
            // again on every scroll event.
            if (m_titleTargetY != hiddenY)
                moveTitleStrip(false);
        } else if (delta >= 1) {
            if (m_titleTargetY != 0)
                moveTitleStrip(true);
        }
    }
    // Stored truncated, so the next delta compares whole points.
    m_currentScroll = qint64(y);
    // The strip only ever scrolls sideways; a running centring move is left alone.
    if (strip->contentOffset().y() != 0)
        strip->setContentOffset(QPointF(notedX, 0));
}

QRect RootViewController::titleStripFrame(bool shown) const {
    const int width = m_tablesScrollView->parentWidget()->width();
    // Hidden means moved up by its own height, just above the view's top edge.
    return {0, shown ? 0 : -titleStripHeight, width, titleStripHeight};
}

void RootViewController::moveTitleStrip(bool shown) {
    ScrollView *strip = m_titleScrollView;
    const QRect frame = titleStripFrame(shown);
    // Recorded before the animation runs, so the scroll handlers and layoutViews see the
    // destination straight away.
    m_titleTargetY = frame.y();
    // The handle is kept so layoutViews can finish the slide before re-placing the strip.
    m_titleRun = platform::Animation::animate(
        titleAnimationSeconds, {platform::Animation::geometry(strip, frame),
                                platform::Animation::alpha(strip, shown ? 1.0 : 0.0)});
}

void RootViewController::didSelectItemAtIndexPath(CollectionView *collectionView,
                                                  const IndexPath &indexPath) {
    const int tag = tagOfTable(collectionView);
    // Taps on views that are not pages, with tag -1, are ignored.
    if (tag == kCategoryTableTag)
        groupSelected(collectionView, indexPath.row());
    else if (tag != -1)
        templateSelected(tag, indexPath.row());
}

void RootViewController::templateSelected(int tag, int row) {
    const std::shared_ptr<Group> group = groupForTable(tag);
    // The catalogue may have changed under the tile: a row it no longer has does nothing.
    const std::shared_ptr<Template> entry = group ? group->templates().value(row) : nullptr;
    kelvoAppDelegate *delegate = appDelegate();
    if (!entry || !delegate)
        return;
    // Reset before each choice, so the flag is set only for a template picked on the page tagged
    // kInstagramTableTag.
    delegate->setInstagramPrefered(false);
    delegate->setCurrentGroup(group);
    if (tag == kInstagramTableTag)
        delegate->setInstagramPrefered(true);
    // Set after the group, because pushTemplateController reads this template back from the
    // delegate.
    delegate->setCurrentTemplate(entry);

    QString action;
    switch (tag) {
    case kFeaturedTableTag:
        action = QStringLiteral("template_selected_from_popular");
        break;
    case kInstagramTableTag:
        action = QStringLiteral("template_selected_from_instagram");
        break;
    default:
        // Any page other than the featured one and the one tagged kInstagramTableTag reports this
        // action.
        action = QStringLiteral("template_selected_from_helloween");
        break;
    }
    TWAnalitic::sendAction(
        action, entry->title() + TWAnalitic::visibleCellsListForCollectionView(tableForTag(tag)));
    pushTemplateController();
}

void RootViewController::groupSelected(CollectionView *table, int row) {
    const std::shared_ptr<Group> group = m_categoryGroups.value(row);
    if (!group)
        return;
    const qint64 groupId = group->groupId();
    if (groupId == kEditorGroupId || groupId == kStickersGroupId) {
        // These two groups open TemplateViewController with the group id as the photo screen's
        // mode, and they clear the processing info left from an earlier edit.
        emit screenRequested(QStringLiteral("TemplateViewController"), groupId, false);
        const QString label =
            groupId == kEditorGroupId ? QStringLiteral("editor") : QStringLiteral("stickers");
        TWAnalitic::sendAction(kCategorySelectedEvent,
                               label + TWAnalitic::visibleCellsListForCollectionView(table));
        ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
        return;
    }
    if (groupId == kPromotionGroupId) {
        // The promotion opens as a form sheet and sends no analytics action.
        emit screenRequested(QStringLiteral("MirellePromoViewController~iphone"), kNoQuilleryType,
                             true);
        ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
        return;
    }
    kelvoAppDelegate *delegate = appDelegate();
    if (!delegate)
        return;
    // The next screen reads the group from the delegate, so it is set before the request.
    delegate->setCurrentGroup(group);
    TWAnalitic::sendAction(kCategorySelectedEvent,
                           group->name() + TWAnalitic::visibleCellsListForCollectionView(table));
    pushSelectTemplateController();
}

void RootViewController::pushSelectTemplateController() {
    kelvoAppDelegate *delegate = appDelegate();
    // Without a delegate, or with a network status of 0, the no-internet message is shown and no
    // screen opens.
    if (!delegate || delegate->networkStatus() == 0) {
        showNoInternetMessage();
        return;
    }
    emit screenRequested(QStringLiteral("SelectTemplateViewController"), kNoQuilleryType, false);
}

void RootViewController::pushTemplateController() {
    // Run before the screen is chosen, so the photo screen starts with the current options.
    TemplateChoice::writeRunOptions();
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    // A null template is passed as a null pointer when there is no delegate.
    emit screenRequested(TemplateChoice::photoScreenFor(current.get()), kNoQuilleryType, false);
}

void RootViewController::clickInfo() {
    emit screenRequested(QStringLiteral("AboutViewController"), kNoQuilleryType, false);
    // The about screen shows no left button of this screen; showInfoBtn() puts it back. While
    // nothing has opened over this screen the button stays, or it would be lost.
    const platform::NavigationController *navigation = navigationController();
    if (navigation && navigation->topViewController() != this)
        navigationItem()->setLeftBarButtonItems({});
}

void RootViewController::openMessenger() {
    // Nothing happens when the messenger platform cannot be opened.
    if (platform::MessengerSharer::messengerPlatformCapabilities() &
        platform::MessengerSharer::CapabilityOpen)
        platform::MessengerSharer::openMessenger();
}

void RootViewController::showInfoBtn() {
    kelvoAppDelegate *delegate = appDelegate();
    const bool fromMessenger = delegate && delegate->fromFacebookMessenger();
    // Both buttons are kept from viewDidLoad, so switching between them makes no new button.
    navigationItem()->setLeftBarButtonItem(fromMessenger ? m_btnMessenger : m_btnInfo);
}
