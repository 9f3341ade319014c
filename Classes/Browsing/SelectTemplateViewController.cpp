/*
 * Shows the current group's templates as a grid of tiles, reading the group from the application
 * delegate at each data-source call instead of keeping it, so a reload after the group changes
 * shows the new one. The screen builds the grid in loadView. viewDidLoad registers the tile and
 * header classes before attaching itself as data source and delegate. viewWillAppear sets the
 * title, reloads and clears the current template. A tap checks the network and makes its template
 * current; then pushTemplateViewController writes the run options, picks the photo screen through
 * TemplateChoice, emits screenRequested and logs the choice.
 */
#include "SelectTemplateViewController.h"

#include "Catalogue/Group.h"
#include "Catalogue/Template.h"
#include "Platform/UI/CollectionView.h"
#include "PlatinumSection.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "TemplateChoice.h"
#include "TemplateCollectionViewCell.h"
#include "TemplateCollectionViewFlowLayout.h"

#include <QVBoxLayout>

using platform::CollectionView;
using platform::IndexPath;

const QString SelectTemplateViewController::analyticsName = QStringLiteral("Category");

SelectTemplateViewController::SelectTemplateViewController() = default;

// The grid may still exist while this controller is destroyed, so it is detached from the grid and
// holds no pointer back to it.
SelectTemplateViewController::~SelectTemplateViewController() {
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

// The layout reparents the grid onto the white screen view; the flow layout is handed to the grid,
// which takes ownership of it.
void SelectTemplateViewController::loadView() {
    auto *screen = filledView(Qt::white);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_collectionView = new CollectionView(std::make_unique<TemplateCollectionViewFlowLayout>());
    m_collectionView->setBackgroundColor(Qt::white);
    layout->addWidget(m_collectionView);
    setView(screen);
}

void SelectTemplateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Registered before the data source is set, because cellForItemAtIndexPath dequeues by this
    // identifier and must find it.
    m_collectionView->registerCellClass<TemplateCollectionViewCell>(
        TemplateCollectionViewCell::reuseIdentifier);
    // Whatever the group now: the premium group may become current while the screen lives.
    m_collectionView->registerSupplementaryViewClass<PlatinumSection>(
        CollectionView::elementKindSectionHeader, PlatinumSection::reuseIdentifier);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
}

void SelectTemplateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> group = delegate ? delegate->currentGroup() : nullptr;
    // The copy keeps the group's own title untouched while its line breaks are removed, so
    // "Party\nPhotos" shows as "PartyPhotos".
    setTitle(group ? QString(group->title()).remove(QLatin1Char('\n')) : QString());
    m_collectionView->reloadData();
    m_collectionView->setScrollEnabled(true);
    // Leaves no template current from an earlier visit until a tile is tapped.
    if (delegate)
        delegate->setCurrentTemplate(nullptr);
}

void SelectTemplateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
}

bool SelectTemplateViewController::isPlatinumGroup() {
    const kelvoAppDelegate *delegate = appDelegate();
    // False when there is no delegate.
    return delegate && delegate->isPlatinumGroup();
}

int SelectTemplateViewController::numberOfItemsInSection(CollectionView *, int) {
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> group = delegate ? delegate->currentGroup() : nullptr;
    // Zero tiles without a delegate or a current group.
    return group ? int(group->templates().size()) : 0;
}

platform::CollectionViewCell *
SelectTemplateViewController::cellForItemAtIndexPath(CollectionView *collectionView,
                                                     const IndexPath &indexPath) {
    // The cast gives null if the dequeued view is not a template tile; that view is then returned
    // unfilled.
    auto *cell = qobject_cast<TemplateCollectionViewCell *>(collectionView->dequeueReusableCell(
        TemplateCollectionViewCell::reuseIdentifier, indexPath));
    const kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Group> group = delegate ? delegate->currentGroup() : nullptr;
    if (cell)
        cell->fillWithTemplate(group ? group->templates().value(indexPath.row()) : nullptr);
    return cell;
}

platform::CollectionReusableView *SelectTemplateViewController::viewForSupplementaryElementOfKind(
    CollectionView *collectionView, const QString &kind, const IndexPath &indexPath) {
    // Only the premium group gets a header; referenceSizeForHeaderInSection gives it an empty size
    // otherwise.
    if (kind != CollectionView::elementKindSectionHeader || !isPlatinumGroup())
        return nullptr;
    return collectionView->dequeueReusableSupplementaryView(kind, PlatinumSection::reuseIdentifier,
                                                            indexPath);
}

QSizeF SelectTemplateViewController::sizeForItemAtIndexPath(CollectionView *,
                                                            platform::CollectionViewFlowLayout *,
                                                            const IndexPath &) {
    return TemplateCollectionViewCell::cellSize();
}

QMarginsF SelectTemplateViewController::insetForSectionAtIndex(CollectionView *,
                                                               platform::CollectionViewFlowLayout *,
                                                               int) {
    // With cellSize this fits two columns exactly: on a 375-wide screen each side is (375 − 18 −
    // 8) / 2 = 174.5, and 9 + 174.5 + 8 + 174.5 + 9 = 375.
    return {sectionInset, sectionInset, sectionInset, sectionInset};
}

qreal SelectTemplateViewController::minimumLineSpacingForSectionAtIndex(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return tileSpacing;
}

qreal SelectTemplateViewController::minimumInteritemSpacingForSectionAtIndex(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return tileSpacing;
}

QSizeF SelectTemplateViewController::referenceSizeForHeaderInSection(
    CollectionView *, platform::CollectionViewFlowLayout *, int) {
    return isPlatinumGroup() ? PlatinumSection::deluxeSize() : QSizeF();
}

void SelectTemplateViewController::didSelectItemAtIndexPath(CollectionView *,
                                                            const IndexPath &indexPath) {
    kelvoAppDelegate *delegate = appDelegate();
    // A network status of 0 counts as offline, and so does a missing delegate.
    if (!delegate || delegate->networkStatus() == 0) {
        showNoInternetMessage();
        return;
    }
    const std::shared_ptr<Group> group = delegate->currentGroup();
    // The catalogue may have changed under the tile: a row it no longer has does nothing.
    const std::shared_ptr<Template> entry =
        group ? group->templates().value(indexPath.row()) : nullptr;
    if (!entry)
        return;
    delegate->setCurrentTemplate(entry);
    pushTemplateViewController();
}

void SelectTemplateViewController::pushTemplateViewController() {
    // The options are written before the request is emitted, so they are in place whatever the
    // receiver opens.
    TemplateChoice::writeRunOptions();
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    const QString screen = TemplateChoice::photoScreenFor(current.get());
    // Only the single-photo screen gets a mode; the multi-photo screen gets 0 and keeps its own.
    emit screenRequested(screen,
                         screen == QLatin1String("TemplateViewController") ? kTemplateType : 0);
    // The visible tiles' list is appended directly to the template title, which is empty when no
    // template is current.
    TWAnalitic::sendAction(QStringLiteral("template_selected_from_category"),
                           (current ? current->title() : QString()) +
                               TWAnalitic::visibleCellsListForCollectionView(m_collectionView));
}
