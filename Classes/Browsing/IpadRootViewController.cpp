/*
 * Drives the tablet home screen: a group table on the left, a one-pixel divider, and a template
 * grid on the right, with this controller as data source and delegate of both. The current group
 * lives on the app delegate. Picking a row stores the group there and its row index in user
 * defaults, then reloads the grid, whose items and header both read that group. The bar's left
 * button is the Messenger button when the app was opened from Messenger and the info button
 * otherwise. The logo and info icon switch to premium images for the platinum group.
 */
#include "IpadRootViewController.h"

#include "DeluxeCollectionReusableView.h"
#include "GroupCollectionReusableView.h"
#include "GroupTableViewCell.h"
#include "TemplateChoice.h"
#include "TemplateCollectionViewCell.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/Components/MessengerSharer.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"
#include "Processing/ProcessImageManager.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "Utilities/Utility.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

using platform::CollectionView;
using platform::IndexPath;
using platform::TableView;

const QString IpadRootViewController::analyticsName = QStringLiteral("Home");
// The value stored under this key is the row index of the last chosen group, not its id.
const QString IpadRootViewController::currentGroupKey = QStringLiteral("currentGroup");

namespace {

// These group ids get their own handling in didSelectRow; kTemplateType is the type sent with the
// template screen request when a tile is picked.
constexpr qint64 kEditorGroupId = -1;
constexpr qint64 kStickersGroupId = -2;
constexpr qint64 kPromotionGroupId = -5;
constexpr qint64 kTemplateType = -3;
// Grid spacing and side inset are handed to the flow layout; kGroupImageSide is the side that row
// images are fitted to.
constexpr qreal kTileSpacing = 8;
constexpr qreal kSideInset = 9;
constexpr int kGroupImageSide = 64;
const QColor kDividerColor(208, 208, 208);

const QString kCategorySelectedEvent = QStringLiteral("category_selected");

} // namespace

IpadRootViewController::IpadRootViewController() = default;

IpadRootViewController::~IpadRootViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The views go after this object, in the base class: they must not call back.
    if (!isViewLoaded())
        return;
    m_groupsTableView->setTableDelegate(nullptr);
    m_groupsTableView->setDataSource(nullptr);
    m_templateCollectionView->setDelegate(nullptr);
    m_templateCollectionView->setDataSource(nullptr);
    // cellForRow creates these cells without a parent, so they are deleted here.
    qDeleteAll(m_rows);
}

void IpadRootViewController::loadView() {
    // The screen is built by hand: the table, then a divider that layoutViews finds again by its
    // object name, then the grid. The event filter on the screen runs layoutViews again on every
    // resize.
    QWidget *screen = filledView(Qt::white);
    m_groupsTableView = new TableView(screen);
    m_groupsTableView->setBackgroundColor(QColor(240, 240, 240));
    m_groupsTableView->setDataSource(this);
    m_groupsTableView->setTableDelegate(this);
    auto *divider = new QWidget(screen);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, kDividerColor);
    divider->setPalette(palette);
    m_templateCollectionView = new CollectionView({}, screen);
    m_templateCollectionView->setBackgroundColor(Qt::white);
    m_templateCollectionView->setDataSource(this);
    m_templateCollectionView->setDelegate(this);
    screen->installEventFilter(this);
    setView(screen);
    setContentView(screen);
    layoutViews();
}

// The table takes a fixed tableWidth on the left, the divider is 1 pixel wide at x tableWidth, and
// the grid fills the rest from tableWidth + 1. For example, if tableWidth were 320 on a 1024-wide
// screen, the grid would be 703 wide.
void IpadRootViewController::layoutViews() {
    // The table's parent is the screen made in loadView, so this works only after loadView has
    // created the table.
    QWidget *screen = m_groupsTableView->parentWidget();
    m_groupsTableView->setGeometry(0, 0, tableWidth, screen->height());
    if (auto *divider = screen->findChild<QWidget *>(QStringLiteral("divider")))
        divider->setGeometry(tableWidth, 0, 1, screen->height());
    m_templateCollectionView->setGeometry(tableWidth + 1, 0, screen->width() - tableWidth - 1,
                                          screen->height());
}

bool IpadRootViewController::eventFilter(QObject *watched, QEvent *event) {
    // Only resizes of the root view trigger layout, and every event still goes on to the base
    // filter.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view())
        layoutViews();
    return BaseViewController::eventFilter(watched, event);
}

void IpadRootViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Each time the app becomes active the button choice runs again, which puts back the info
    // button when the app was not opened from Messenger.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Application::didBecomeActiveNotification, nullptr,
        [this](const platform::Notification &) { showMessengerBtn(); });
    setTitleImage();
    showInfoBtn();
    // The group is restored before the first reload, so both the table and the grid start on the
    // stored group.
    restoreCurrentGroup();
    m_templateCollectionView->registerCellClass<TemplateCollectionViewCell>(
        TemplateCollectionViewCell::reuseIdentifier);
    m_templateCollectionView->registerSupplementaryViewClass<GroupCollectionReusableView>(
        CollectionView::elementKindSectionHeader, GroupCollectionReusableView::reuseIdentifier);
    // The premium group may become current at any time, also from another screen.
    m_templateCollectionView->registerSupplementaryViewClass<DeluxeCollectionReusableView>(
        CollectionView::elementKindSectionHeader, DeluxeCollectionReusableView::reuseIdentifier);
    m_groupsTableView->reloadData();
}

void IpadRootViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Coming back to the home screen frees the processed images and clears the current template.
    CacheManager::freeProcessedImages();
    if (kelvoAppDelegate *delegate = appDelegate())
        delegate->setCurrentTemplate(nullptr);
}

void IpadRootViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
    // The current group's row is reselected in the middle of the table, and the grid is reloaded
    // so it matches the delegate's current group.
    m_groupsTableView->deselectRow(m_groupsTableView->indexForSelectedRow(), false);
    m_groupsTableView->selectRow(currentGroupRow(), false, TableView::ScrollPosition::Middle);
    m_templateCollectionView->reloadData();
    showInfoBtn();
}

void IpadRootViewController::didRotateFromInterfaceOrientation(
    platform::Application::Orientation from) {
    BaseViewController::didRotateFromInterfaceOrientation(from);
    // The header takes the grid's new width.
    m_templateCollectionView->reloadData();
}

// The list is empty when there is no app delegate or it has no group list.
QList<std::shared_ptr<Group>> IpadRootViewController::groups() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::optional<kelvoAppDelegate::GroupList> list =
        delegate ? delegate->arrGroups() : std::nullopt;
    return list ? *list : QList<std::shared_ptr<Group>>();
}

// The current group is found by shared_ptr equality, that is by pointer; no current group, or one
// missing from the list, gives row 0.
int IpadRootViewController::currentGroupRow() {
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> current = delegate ? delegate->currentGroup() : nullptr;
    const qsizetype row = current ? groups().indexOf(current) : -1;
    return row < 0 ? 0 : int(row);
}

void IpadRootViewController::restoreCurrentGroup() {
    const qint64 stored = platform::UserDefaults::standard().integerForKey(currentGroupKey);
    const QList<std::shared_ptr<Group>> list = groups();
    kelvoAppDelegate *delegate = appDelegate();
    // A negative or out-of-range stored index leaves the delegate's current group unchanged.
    if (delegate && stored >= 0 && stored < list.size())
        delegate->setCurrentGroup(list.at(stored));
}

// Wraps a borderless tool button that shows the named image at the image's own size and calls the
// given member function when clicked. A missing image gives a button with no icon and the default
// size. Every call makes a new button.
std::shared_ptr<platform::BarButtonItem>
IpadRootViewController::barButton(const QString &imageName,
                                  void (IpadRootViewController::*action)()) {
    const QPixmap image = platform::Image::named(imageName).pixmap();
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    button->setObjectName(imageName);
    if (!image.isNull()) {
        button->setIcon(QIcon(image));
        button->setIconSize(image.size());
        button->setGeometry(QRect(QPoint(0, 0), image.size()));
        button->setFixedSize(image.size());
    }
    connect(button, &QToolButton::clicked, this, action);
    return std::make_shared<platform::BarButtonItem>(button);
}

// The logo depends on whether the current group is platinum. The file name is kept as the label's
// object name and loaded from there, and each call replaces the title view with a new label.
void IpadRootViewController::setTitleImage() {
    const kelvoAppDelegate *delegate = appDelegate();
    const bool premium = delegate && delegate->isPlatinumGroup();
    auto *titleView = new QLabel;
    titleView->setObjectName(premium ? QStringLiteral("lumatic_deluxe.png")
                                     : QStringLiteral("lumatic.png"));
    const QPixmap logo = platform::Image::named(titleView->objectName()).pixmap();
    titleView->setPixmap(logo);
    // Using the device-independent size keeps a high-density logo from showing at a multiple of
    // its size.
    titleView->setFixedSize(logo.deviceIndependentSize().toSize());
    navigationItem()->setTitleView(titleView);
}

void IpadRootViewController::showInfoBtn() {
    const kelvoAppDelegate *delegate = appDelegate();
    // The info button is built once, with the icon for the platinum state at that moment;
    // updateNavigationBarAppearance builds a fresh button instead of reusing this one.
    if (!m_infoBtn)
        m_infoBtn =
            barButton(delegate && delegate->isPlatinumGroup() ? QStringLiteral("ic_info_deluxe.png")
                                                              : QStringLiteral("ic_info.png"),
                      &IpadRootViewController::infoBtnPressed);
    // showInfoBtn and showMessengerBtn each fall back on the other. Both read the same
    // fromFacebookMessenger flag, so at most one hop happens before one of them sets the button.
    if (delegate && delegate->fromFacebookMessenger())
        showMessengerBtn();
    else
        navigationItem()->setLeftBarButtonItem(m_infoBtn);
}

void IpadRootViewController::showMessengerBtn() {
    const kelvoAppDelegate *delegate = appDelegate();
    if (!m_messengerBtn) {
        m_messengerBtn = barButton(QStringLiteral("ic_fb_messenger_action_bar.png"),
                                   &IpadRootViewController::openMessenger);
        QWidget *button = m_messengerBtn->customView();
        platform::NavigationController *navigation = navigationController();
        // The button goes to x 5 when this controller is the root of the navigation stack, else x
        // 42, and is centred in the bar's height. With no navigation controller the height is
        // taken as 44, so a 30-high image sits at y 7.
        const bool first =
            navigation && !navigation->viewControllers().isEmpty() &&
            navigation->viewControllers().constFirst().get() == static_cast<ViewController *>(this);
        const int barHeight = navigation ? navigation->navigationBar()->height() : 44;
        button->move(first ? 5 : 42, int((barHeight - button->height()) * 0.5));
    }
    if (delegate && delegate->fromFacebookMessenger())
        navigationItem()->setLeftBarButtonItem(m_messengerBtn);
    else
        showInfoBtn();
}

void IpadRootViewController::infoBtnPressed() {
    emit screenRequested(QStringLiteral("AboutViewController"), 0, true);
}

void IpadRootViewController::openMessenger() {
    // Messenger is opened only when the platform reports the open capability; otherwise the press
    // does nothing.
    if (platform::MessengerSharer::messengerPlatformCapabilities() &
        platform::MessengerSharer::CapabilityOpen)
        platform::MessengerSharer::openMessenger();
}

void IpadRootViewController::updateNavigationBarAppearance() {
    BaseViewController::updateNavigationBarAppearance();
    const kelvoAppDelegate *delegate = appDelegate();
    // Opened from Messenger, the way back there stays on the bar.
    if (delegate && delegate->fromFacebookMessenger()) {
        showMessengerBtn();
    } else {
        // A new info button is built on each call, so its icon follows the current group's
        // platinum state after a group change.
        navigationItem()->setLeftBarButtonItem(barButton(delegate && delegate->isPlatinumGroup()
                                                             ? QStringLiteral("ic_info_deluxe.png")
                                                             : QStringLiteral("ic_info.png"),
                                                         &IpadRootViewController::infoBtnPressed));
    }
    setTitleImage();
}

void IpadRootViewController::presentQuilleryWithType(qint64 type) {
    emit screenRequested(QStringLiteral("IpadTemplateViewController"), type, false);
}

int IpadRootViewController::numberOfRows(TableView *) {
    return int(groups().size());
}

// Row cells are kept one per row index in m_rows and made on demand instead of being dequeued;
// asking first for row 5 creates rows 0 through 5.
QWidget *IpadRootViewController::cellForRow(TableView *, int row) {
    while (m_rows.size() <= row)
        m_rows.append(new GroupTableViewCell);
    GroupTableViewCell *cell = m_rows.at(row);
    const std::shared_ptr<Group> group = groups().value(row);
    // For a row past the group list, the cell is returned as it stands, empty or still holding its
    // earlier content.
    if (!group)
        return cell;
    cell->mainLabel()->setText(group->title());
    const qsizetype count = group->templates().size();
    const qint32 fresh = group->newTemplatesNumber();
    const platform::Bundle &bundle = platform::Bundle::main();
    QString subtitle;
    // With 12 templates, 3 of them new, the subtitle reads "12 <effects> (+3 <new>)", and with
    // none new just "12 <effects>". A group with no templates gets an empty subtitle.
    if (count > 0 && fresh > 0)
        subtitle = QStringLiteral("%1 %2 (+%3 %4)")
                       .arg(count)
                       .arg(bundle.localizedString(QStringLiteral("screen_select_effects")))
                       .arg(fresh)
                       .arg(bundle.localizedString(QStringLiteral("screen_select_new")));
    else if (count > 0)
        subtitle = QStringLiteral("%1 %2").arg(count).arg(
            bundle.localizedString(QStringLiteral("screen_select_effects")));
    cell->subtitleLabel()->setText(subtitle);
    // The image is named after the group and fitted to 64 pixels, and the promotion group gets its
    // badge drawn in a corner. A null image leaves the cell's earlier pixmap in place.
    platform::Image image = Utility::prepeareImageForSideSize(
        platform::Image::named(group->name() + QStringLiteral(".png")), kGroupImageSide);
    if (group->groupId() == kPromotionGroupId)
        image = Utility::drawSmallImageInCornerOfBigImage(
            platform::Image::named(QStringLiteral("badge_promo_sidebar.png")), image);
    if (!image.isNull())
        cell->groupImageView()->setPixmap(image.pixmap());
    return cell;
}

int IpadRootViewController::heightForRow(TableView *, int) {
    return rowHeight;
}

void IpadRootViewController::didSelectRow(TableView *tableView, int row) {
    if (tableView != m_groupsTableView)
        return;
    const QList<std::shared_ptr<Group>> list = groups();
    const std::shared_ptr<Group> group = list.value(row);
    kelvoAppDelegate *delegate = appDelegate();
    if (!group || !delegate)
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // A network status of 0 is treated as offline: the tap is undone, the stored row is reselected
    // if it is still in range, and the message is shown.
    if (delegate->networkStatus() == 0) {
        tableView->deselectRow(row, true);
        // A stored row the catalogue no longer has selects nothing.
        const qint64 stored = defaults.integerForKey(currentGroupKey);
        if (stored >= 0 && stored < list.size())
            tableView->selectRow(int(stored), true, TableView::ScrollPosition::None);
        showNoInternetMessage();
        return;
    }
    const qint64 groupId = group->groupId();
    // The editor and stickers rows open the template screen with the group id as the type, without
    // becoming the current group or being stored.
    if (groupId == kEditorGroupId || groupId == kStickersGroupId) {
        presentQuilleryWithType(groupId);
        TWAnalitic::sendAction(kCategorySelectedEvent, groupId == kEditorGroupId
                                                           ? QStringLiteral("editor")
                                                           : QStringLiteral("stickers"));
        return;
    }
    // The promotion row never becomes current. The selection moves back to the current group's
    // row, the process info is cleared, and the promo screen is requested.
    if (groupId == kPromotionGroupId) {
        tableView->deselectRow(tableView->indexForSelectedRow(), false);
        tableView->selectRow(currentGroupRow(), false, TableView::ScrollPosition::Middle);
        ProcessImageManager::defaultManager()->setProcessInfo(nullptr);
        emit screenRequested(QStringLiteral("MirellePromoViewController~ipad"), 0, true);
        return;
    }
    // An ordinary group becomes current, and its row index is stored for restoreCurrentGroup. The
    // grid is then reloaded and scrolled to its top, and the bar is refreshed, since the platinum
    // state may have changed.
    delegate->setCurrentGroup(group);
    TWAnalitic::sendAction(kCategorySelectedEvent, group->name());
    defaults.setInteger(row, currentGroupKey);
    defaults.synchronize();
    m_templateCollectionView->reloadData();
    m_templateCollectionView->scrollRectToVisible(QRectF(0, 0, 1, 1), true);
    updateNavigationBarAppearance();
}

int IpadRootViewController::numberOfItemsInSection(CollectionView *, int) {
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> current = delegate ? delegate->currentGroup() : nullptr;
    // There is a single section, holding the current group's template count, or 0 without a group.
    return current ? int(current->templates().size()) : 0;
}

platform::CollectionViewCell *
IpadRootViewController::cellForItemAtIndexPath(CollectionView *collectionView,
                                               const IndexPath &indexPath) {
    // A dequeued view that is not a TemplateCollectionViewCell comes back null and is returned
    // unfilled; a row past the templates fills the cell with null.
    auto *cell = qobject_cast<TemplateCollectionViewCell *>(collectionView->dequeueReusableCell(
        TemplateCollectionViewCell::reuseIdentifier, indexPath));
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> current = delegate ? delegate->currentGroup() : nullptr;
    if (cell)
        cell->fillWithTemplate(current ? current->templates().value(indexPath.row()) : nullptr);
    return cell;
}

platform::CollectionReusableView *IpadRootViewController::viewForSupplementaryElementOfKind(
    CollectionView *collectionView, const QString &kind, const IndexPath &indexPath) {
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> current = delegate ? delegate->currentGroup() : nullptr;
    const QString title = current ? current->title() : QString();
    // The header class follows the platinum flag, and both classes are registered in viewDidLoad;
    // referenceSizeForHeaderInSection gives the matching height.
    if (delegate && delegate->isPlatinumGroup()) {
        auto *header = qobject_cast<DeluxeCollectionReusableView *>(
            collectionView->dequeueReusableSupplementaryView(
                kind, DeluxeCollectionReusableView::reuseIdentifier, indexPath));
        if (header)
            header->setGroupTitle(title);
        return header;
    }
    auto *header = qobject_cast<GroupCollectionReusableView *>(
        collectionView->dequeueReusableSupplementaryView(
            kind, GroupCollectionReusableView::reuseIdentifier, indexPath));
    if (header)
        header->setGroupTitle(title);
    return header;
}

void IpadRootViewController::didSelectItemAtIndexPath(CollectionView *,
                                                      const IndexPath &indexPath) {
    kelvoAppDelegate *delegate = appDelegate();
    // With no delegate, or with a network status of 0, a tap only shows the message.
    if (!delegate || delegate->networkStatus() == 0) {
        showNoInternetMessage();
        return;
    }
    const std::shared_ptr<Group> current = delegate->currentGroup();
    const std::shared_ptr<Template> entry =
        current ? current->templates().value(indexPath.row()) : nullptr;
    if (!entry)
        return;
    // The template becomes current and the run options are written before the template screen is
    // requested.
    delegate->setCurrentTemplate(entry);
    TemplateChoice::writeRunOptions();
    emit screenRequested(QStringLiteral("IpadTemplateViewController"), kTemplateType, false);

    // The analytics action names the source group: "featured", "instagram" and "christmass" each
    // have their own action, and every other group gets the generic one.
    const QString name = current->name();
    QString action = QStringLiteral("template_selected_from_category");
    if (name == QLatin1String("featured"))
        action = QStringLiteral("template_selected_from_popular");
    else if (name == QLatin1String("instagram"))
        action = QStringLiteral("template_selected_from_instagram");
    else if (name == QLatin1String("christmass"))
        action = QStringLiteral("template_selected_from_xmas");
    TWAnalitic::sendAction(action, entry->title());
}

QSizeF IpadRootViewController::sizeForItemAtIndexPath(CollectionView *,
                                                      platform::CollectionViewFlowLayout *,
                                                      const IndexPath &) {
    // Every tile gets the same size, whatever its index.
    return TemplateCollectionViewCell::cellSize();
}

QMarginsF IpadRootViewController::insetForSectionAtIndex(CollectionView *,
                                                         platform::CollectionViewFlowLayout *,
                                                         int) {
    // There is no top inset, so the first row of tiles starts right under the header.
    return {kSideInset, 0, kSideInset, kSideInset};
}

qreal IpadRootViewController::minimumLineSpacingForSectionAtIndex(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return kTileSpacing;
}

qreal IpadRootViewController::minimumInteritemSpacingForSectionAtIndex(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return kTileSpacing;
}

QSizeF IpadRootViewController::referenceSizeForHeaderInSection(CollectionView *collectionView,
                                                               platform::CollectionViewFlowLayout *,
                                                               int) {
    const kelvoAppDelegate *delegate = appDelegate();
    // The header spans the grid's full width, which is why rotation reloads the grid; its height
    // is premiumHeaderHeight only for the platinum group.
    return {qreal(collectionView->width()),
            qreal(delegate && delegate->isPlatinumGroup() ? premiumHeaderHeight : headerHeight)};
}
