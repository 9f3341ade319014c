/*
 * Runs the photo-selection screen for a template of several photos as a table whose rows are
 * rebuilt from the cache on every query: a header with the template preview and the numbered
 * selection strip, the camera and gallery buttons, the recent and result strips when they hold
 * photos, and the samples. The SelectionStrip model owns the chosen photos and the template's cap;
 * its signals drive the thumbnail buttons kept in m_slots, and each animation's completion reports
 * back through slideOutFinished or reorderFinished so the model can go on. Photos from
 * PhotoIntake, the samples and the stored strips all enter through addImageWithNameAndUpdate.
 * loadView must run before viewDidLoad, whose reloadSlots first builds the slot buttons; the
 * process button hands the named images to the crop screen only while online.
 */
#include "MultiTemplateViewController.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "PhotoIntake.h"
#include "Platform/Core/Bundle.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "PreviewButton.h"
#include "Processing/ImageLoadingManager.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::Animation;
using platform::ScrollView;
using platform::TableView;

// Reported through setScreenName each time the screen appears.
const QString MultiTemplateViewController::analyticsName = QStringLiteral("Select photo");

namespace {

// Shared action name for PhotoIntake's analytics callback and for the sample and stored-strip
// sendAction calls.
const QString kAction = QStringLiteral("photo_selected");
// The header row stacks the header cell above the selection strip, so its height is the sum of
// both.
constexpr int headerHeight = SelectionCells::headerHeight + SelectionCells::stripHeight;

} // namespace

// PhotoIntake gets this screen and callbacks: the action name, the handler a picked photo's name
// goes to, and the no-internet alert.
MultiTemplateViewController::MultiTemplateViewController()
    : m_intake(std::make_unique<PhotoIntake>(
          PhotoIntake::Screen{this,
                              [] { return kAction; },
                              [this](const QString &name) { addImageWithNameAndUpdate(name); },
                              [this] { noInternetMessage(); },
                              false,
                              {},
                              {}})) {
    // The slot handlers use m_scrollView and the other widgets built in loadView, so in this file
    // the strip is first driven from viewDidLoad.
    connect(&m_strip, &SelectionStrip::slotsReset, this, &MultiTemplateViewController::resetSlots);
    connect(&m_strip, &SelectionStrip::slotAppended, this,
            &MultiTemplateViewController::appendSlot);
    connect(&m_strip, &SelectionStrip::slotFilled, this, &MultiTemplateViewController::fillSlot);
    connect(&m_strip, &SelectionStrip::slotLeaving, this,
            &MultiTemplateViewController::slideSlotOut);
    connect(&m_strip, &SelectionStrip::slotsMoved, this, &MultiTemplateViewController::moveSlots);
    connect(&m_strip, &SelectionStrip::processButtonVisibilityChanged, this,
            &MultiTemplateViewController::showProcessButton);
    // A continue asked for by the model goes through the same clickProcess as the bar button, so
    // the online check applies to it too.
    connect(&m_strip, &SelectionStrip::continueRequested, this,
            &MultiTemplateViewController::clickProcess);
}

MultiTemplateViewController::~MultiTemplateViewController() = default;

void MultiTemplateViewController::loadView() {
    auto *screen = filledView(Qt::white);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new TableView(screen);
    m_table->setBackgroundColor(Qt::white);
    layout->addWidget(m_table);

    // The header cell goes into the header row's column above the strip; every row cell is owned
    // by a unique_ptr member, so rows that rows() leaves out still live.
    m_header = SelectionCells::header();
    m_headerCell.reset(SelectionCells::cell());
    auto *headerColumn = new QVBoxLayout(m_headerCell.get());
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    m_header.cell->setFixedHeight(SelectionCells::headerHeight);
    headerColumn->addWidget(m_header.cell);
    m_scrollView = new ScrollView(m_headerCell.get());
    m_scrollView->setFixedHeight(SelectionCells::stripHeight);
    headerColumn->addWidget(m_scrollView);

    // Fills the camera and gallery button pointers through the out-parameters.
    m_selectPhotoCell.reset(SelectionCells::selectPhotoCell(&m_cameraButton, &m_galleryButton));
    connect(m_cameraButton, &QPushButton::clicked, this,
            &MultiTemplateViewController::clickSelectFromCamera);
    connect(m_galleryButton, &QPushButton::clicked, this,
            &MultiTemplateViewController::clickSelectFromLibrary);
    // Each strip() call gives a cell with its title label and scroll view; the cell's ownership
    // moves into the matching member.
    m_lastUsed = SelectionCells::strip();
    m_lastUsedCell.reset(m_lastUsed.cell);
    m_lastResult = SelectionCells::strip();
    m_lastResultCell.reset(m_lastResult.cell);
    // Each sample button calls back with its own tag.
    m_samples = SelectionCells::samples([this](int tag) { selectSampleImage(tag); });
    m_samplesCell.reset(m_samples.cell);

    // Set only once every cell exists, since rows() hands out the cell members.
    m_table->setDataSource(this);
    setView(screen);
}

void MultiTemplateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Shown only when showProcessButton puts m_processItem into the navigation bar; the item is
    // shared so the navigation item can hold it.
    m_processButton = new QPushButton;
    m_processButton->setFixedSize(processButtonSide, processButtonSide);
    m_processButton->setFlat(true);
    m_processButton->setIcon(platform::Image::named(QStringLiteral("ic_ok.png")).pixmap());
    m_processButton->setIconSize(QSize(processButtonSide, processButtonSide));
    connect(m_processButton, &QPushButton::clicked, this,
            &MultiTemplateViewController::clickProcess);
    m_processItem = std::make_shared<platform::BarButtonItem>(m_processButton);

    kelvoAppDelegate *delegate = appDelegate();
    // With no delegate the strip gets a null template, and the description falls back to the
    // non-face text.
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    m_strip.setTemplate(current);
    // Makes the model emit slotsReset, which builds the empty slot buttons in resetSlots.
    m_strip.reloadSlots();
    m_header.description->setText(current && current->isFaceDetection()
                                      ? platform::Bundle::localized("screen_select_use_face")
                                      : platform::Bundle::localized("screen_select_use_more"));
    m_samples.title->setText(platform::Bundle::localized("title_sample"));
    m_lastUsed.title->setText(platform::Bundle::localized("title_last_used"));
    m_lastResult.title->setText(platform::Bundle::localized("title_last_edited"));
    m_cameraButton->setText(platform::Bundle::localized("button_camera"));
    m_galleryButton->setText(platform::Bundle::localized("button_gallery"));
}

void MultiTemplateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // The table is reloaded first so the rows follow the cache lists as they are now, before the
    // strips are refilled.
    m_table->reloadData();
    reloadTemplate();
    fillLastUsedCell();
    fillResultCell();
    m_strip.updateProcessButton();
}

void MultiTemplateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    setScreenName(analyticsName);
}

void MultiTemplateViewController::reloadTemplate() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    // Without a current template the title, strip and preview stay as they were.
    if (!current)
        return;
    setTitle(current->title());
    m_strip.setTemplate(current);
    if (const std::shared_ptr<Template> watched = delegate->obtainTemplate())
        watched->setMode(1);
    SelectionCells::showModeBadges(m_header, current->isFaceDetection(),
                                   current->supportsAnimation());
    // Records which template the preview was asked for; the callback compares against it.
    m_previewTitle = current->title();
    // The preview load may answer after this screen is gone.
    QPointer<MultiTemplateViewController> guard(this);
    ImageLoadingManager::defaultManager().loadTemplatePreviewForName(
        m_previewTitle, [guard](const platform::Image &image, const QString &name) {
            MultiTemplateViewController *screen = guard.data();
            // A late answer for another template is dropped.
            if (screen && screen->m_previewTitle == name)
                screen->m_header.preview->setPixmap(image.pixmap());
        });
    m_strip.updateProcessButton();
}

// Rows in fixed order: header, select-photo, last-used only when recents are non-empty,
// last-result only when results are non-empty, samples. With no recents and two results the list
// is header, select-photo, last-result, samples, putting last-result at row 2.
QList<QWidget *> MultiTemplateViewController::rows() const {
    CacheManager &store = CacheManager::sharedInstance();
    const QList<Image> *recents = store.recentImages();
    const QList<Image> *results = store.resultImages();
    QList<QWidget *> rows{m_headerCell.get(), m_selectPhotoCell.get()};
    if (recents && !recents->isEmpty())
        rows.append(m_lastUsedCell.get());
    if (results && !results->isEmpty())
        rows.append(m_lastResultCell.get());
    rows.append(m_samplesCell.get());
    return rows;
}

int MultiTemplateViewController::numberOfRows(TableView *) {
    // Rebuilt on each call, so the count follows the cache at the moment of the query.
    return int(rows().size());
}

QWidget *MultiTemplateViewController::cellForRow(TableView *, int row) {
    // An out-of-range row gives a null cell.
    return rows().value(row);
}

int MultiTemplateViewController::heightForRow(TableView *, int row) {
    const QWidget *cell = rows().value(row);
    if (cell == m_headerCell.get())
        return headerHeight;
    if (cell == m_selectPhotoCell.get())
        return SelectionCells::selectPhotoHeight;
    // Stored strips, samples and a null out-of-range cell all take the strip cell height.
    return SelectionCells::stripCellHeight;
}

QPushButton *MultiTemplateViewController::sampleButton(int tag) const {
    // Tags count from firstSampleTag, so that tag maps to the first button; any tag outside the
    // list gives null.
    return m_samples.buttons.value(tag - SelectionCells::firstSampleTag);
}

bool MultiTemplateViewController::isOnline() {
    const kelvoAppDelegate *delegate = appDelegate();
    // A network status of zero, or no delegate at all, counts as offline.
    return delegate && delegate->networkStatus() != 0;
}

// The selection strip.

int MultiTemplateViewController::stripSide() const {
    // Each slot is a square of this side; before layout gives the strip a height the constant
    // stands in.
    return m_scrollView->height() > 0 ? m_scrollView->height() : SelectionCells::stripHeight;
}

int MultiTemplateViewController::slotMargin() const {
    // Centres the button in its square: a side of 100 with a button of 80 gives a margin of 10.
    return (stripSide() - PreviewButton::side) / 2;
}

void MultiTemplateViewController::setStripContentSize() {
    // Width is slots times side, so 4 slots of 100 give 400 and the last slot can scroll into
    // view.
    m_scrollView->setContentSize(QSizeF(qreal(m_slots.size()) * stripSide(), stripSide()));
}

PreviewButton *MultiTemplateViewController::makeSlot(int slot) {
    PreviewButton *button = PreviewButton::previewButton();
    // Slot n sits n sides from the left; its shown number is 1-based.
    button->move(slotMargin() + slot * stripSide(), slotMargin());
    button->setNumber(slot + 1);
    button->setDelegate(this);
    m_scrollView->addSubview(button);
    button->show();
    return button;
}

void MultiTemplateViewController::resetSlots(int count) {
    // Old buttons are hidden at once and deleted later, since one may still be handling the event
    // that led here.
    for (PreviewButton *button : std::as_const(m_slots)) {
        button->hide();
        button->deleteLater();
    }
    m_slots.clear();
    for (int slot = 0; slot < count; ++slot)
        m_slots.append(makeSlot(slot));
    setStripContentSize();
}

void MultiTemplateViewController::appendSlot(int slot) {
    PreviewButton *button = makeSlot(slot);
    // Inserted at the model's index, then the content is scrolled to its right end so the new slot
    // shows before it scales in.
    m_slots.insert(slot, button);
    setStripContentSize();
    m_scrollView->scrollRectToVisible(QRectF(m_scrollView->contentSize().width() - 2, 0, 1, 1),
                                      true);
    Animation::animate(appearSeconds, {Animation::scaleFrom(button, appearScale)});
}

void MultiTemplateViewController::fillSlot(int slot, const Image &image) {
    PreviewButton *button = m_slots.value(slot);
    if (!button)
        return;
    button->setImage(image, true);
    // Renumbered too, so the badge matches the slot even after moves.
    button->setNumber(slot + 1);
}

void MultiTemplateViewController::slideSlotOut(int slot) {
    PreviewButton *button = m_slots.value(slot);
    if (!button)
        return;
    QRect frame = button->geometry();
    // The target lies one full side above, off the top of the strip.
    frame.moveTop(-stripSide());
    QPointer<MultiTemplateViewController> guard(this);
    QPointer<PreviewButton> leaving(button);
    Animation::animate(slideSeconds, {Animation::geometry(button, frame)}, [guard, leaving] {
        if (!guard)
            return;
        // Found again by the button: the slots may have moved meanwhile.
        const qsizetype now = guard->m_slots.indexOf(leaving.data());
        if (now >= 0)
            guard->m_strip.slideOutFinished(int(now));
    });
}

// Drops the button at fromSlot and shifts every later one a slot left: with 4 slots and fromSlot
// 1, old slots 2 and 3 become 1 and 2, numbered 2 and 3, and the content shrinks to 3 sides. The
// model hears reorderFinished only after the shift animates.
void MultiTemplateViewController::moveSlots(int fromSlot) {
    if (PreviewButton *gone = m_slots.value(fromSlot)) {
        m_slots.removeAt(fromSlot);
        gone->hide();
        gone->deleteLater();
    }
    QList<Animation::Change> changes;
    for (qsizetype slot = fromSlot; slot < m_slots.size(); ++slot) {
        PreviewButton *button = m_slots.at(slot);
        button->setNumber(slot + 1);
        changes.append(Animation::position(
            button, QPoint(slotMargin() + int(slot) * stripSide(), slotMargin())));
    }
    setStripContentSize();
    QPointer<MultiTemplateViewController> guard(this);
    Animation::animate(slideSeconds, changes, [guard] {
        if (guard)
            guard->m_strip.reorderFinished();
    });
}

void MultiTemplateViewController::showProcessButton(bool visible) {
    // A null item clears the right bar button.
    navigationItem()->setRightBarButtonItem(visible ? m_processItem : nullptr);
}

void MultiTemplateViewController::needDeleteImageAlert() {
    // Replaces "%d" in the title with the cap: a limit of 5 puts 5 in its place.
    auto *alert = new platform::AlertView(
        platform::Bundle::localized("title_delete_image")
            .replace(QStringLiteral("%d"), QString::number(m_strip.limit())),
        QString(), platform::Bundle::localized("message_ok"));
    alert->show();
}

void MultiTemplateViewController::addImageWithNameAndUpdate(const QString &name) {
    // While isAnimating reports true the photo is dropped entirely, with no alert.
    if (isAnimating())
        return;
    switch (m_strip.addImage(Image(name, QDateTime::currentDateTime()))) {
    case SelectionStrip::AddResult::Added:
    case SelectionStrip::AddResult::Animating:
        break;
    case SelectionStrip::AddResult::OverLimit:
    case SelectionStrip::AddResult::NoEmptySlot:
        needDeleteImageAlert();
        break;
    case SelectionStrip::AddResult::Nameless:
        PhotoIntake::showUnknownError();
        break;
    }
    // Runs for any non-empty name, whatever the strip answered.
    if (!name.isEmpty())
        CacheManager::prepareImageForName(name);
    m_strip.updateProcessButton();
}

void MultiTemplateViewController::clickProcess() {
    if (!isOnline()) {
        noInternetMessage();
        return;
    }
    // Sends the model's named images on to the crop screen.
    emit screenRequested(QStringLiteral("CropViewController"), m_strip.namedImages());
}

void MultiTemplateViewController::noInternetMessage() {
    auto *alert =
        new platform::AlertView(QString(), platform::Bundle::localized("message_nointernet"),
                                platform::Bundle::localized("button_cancel"));
    alert->addButtonWithTitle(platform::Bundle::localized("message_ok"));
    alert->show();
}

void MultiTemplateViewController::clickSelectFromCamera() {
    // Checks the cap first so the picker is not opened for a full strip.
    if (!m_strip.isMorePhotoAllowed()) {
        needDeleteImageAlert();
        return;
    }
    m_intake->clickSelectFromCamera();
}

void MultiTemplateViewController::clickSelectFromLibrary() {
    if (!m_strip.isMorePhotoAllowed()) {
        needDeleteImageAlert();
        return;
    }
    m_intake->clickSelectFromLibrary();
}

void MultiTemplateViewController::selectSampleImage(int tag) {
    if (!isOnline()) {
        showNoInternetMessage();
        return;
    }
    // A tag outside the sample range adds nothing; the sample's file name counts from 1, so
    // firstSampleTag gives sample_1.jpg.
    if (!m_strip.isMorePhotoAllowed())
        needDeleteImageAlert();
    else if (tag >= SelectionCells::firstSampleTag && tag <= SelectionCells::lastSampleTag)
        addImageWithNameAndUpdate(
            QStringLiteral("sample_%1.jpg").arg(tag - SelectionCells::firstSampleTag + 1));
    // Sent whenever online, even when the strip was full or the tag out of range.
    TWAnalitic::sendAction(kAction, QStringLiteral("from_samples"));
}

// Thumbnails.

ScrollView *MultiTemplateViewController::storedStripHolding(const QWidget *button) const {
    // Gives whichever of the two stored strips holds the button, or null for a selection-strip
    // button.
    return SelectionCells::stripHolding(button, {m_lastUsed.strip, m_lastResult.strip});
}

void MultiTemplateViewController::selectImage(const Image &image, PreviewButton *button, qint64) {
    if (!isOnline()) {
        showNoInternetMessage();
        return;
    }
    const ScrollView *strip = storedStripHolding(button);
    // Taps on selection-strip thumbnails end here without effect.
    if (!strip)
        return;
    addImageWithNameAndUpdate(image.name());
    TWAnalitic::sendAction(kAction, strip == m_lastUsed.strip ? QStringLiteral("from_last_used")
                                                              : QStringLiteral("from_last_edited"));
}

void MultiTemplateViewController::deleteImage(const Image &image, PreviewButton *button, qint64) {
    // A delete from the thumbnail itself slides it out before the strip refills.
    removeThumbnail(button, image, true);
}

void MultiTemplateViewController::removeThumbnail(PreviewButton *button, const Image &image,
                                                  bool slide) {
    if (isAnimating())
        return;
    // The slot is found from the button now: an index noted earlier may be stale.
    const qsizetype slot = m_slots.indexOf(button);
    if (slot >= 0) {
        // The model takes it from here, emitting slotLeaving and then slotsMoved.
        m_strip.removeImageInSlot(int(slot));
        return;
    }
    const ScrollView *strip = storedStripHolding(button);
    if (!strip)
        return;
    const bool recent = strip == m_lastUsed.strip;
    // The photo is dropped from the cache list first, so the refill no longer shows it.
    SelectionCells::forgetStoredImage(image, recent);
    if (slide)
        slideStoredOut(button, recent);
    else if (recent)
        fillLastUsedCell();
    else
        fillResultCell();
}

void MultiTemplateViewController::slideStoredOut(PreviewButton *button, bool recent) {
    // Stays true from the start of the slide until the refill in the completion.
    m_storedSliding = true;
    QRect frame = button->geometry();
    frame.moveTop(-stripSide());
    QPointer<MultiTemplateViewController> guard(this);
    // The strip is refilled only after the button has slid away, so the slide is seen before the
    // buttons are rebuilt.
    Animation::animate(slideSeconds, {Animation::geometry(button, frame)}, [guard, recent] {
        MultiTemplateViewController *screen = guard.data();
        if (!screen)
            return;
        if (recent)
            screen->fillLastUsedCell();
        else
            screen->fillResultCell();
        screen->m_storedSliding = false;
    });
}

void MultiTemplateViewController::longPressActionForButton(PreviewButton *button,
                                                           const Image &image, qint64) {
    // A button in neither strip gets an empty target rect; the rect is mapped into the table's
    // coordinates.
    const bool held = m_slots.contains(button) || storedStripHolding(button);
    // Remembered for the menu's delete, which runs later through deleteItemAction.
    m_removeButton = button;
    m_removeImage = image;
    const QRect rect = held ? QRect(button->mapTo(m_table, QPoint(0, 0)), button->size()) : QRect();
    platform::MenuController &menu = platform::MenuController::shared();
    // The menu lives in the window and may outlast this screen.
    menu.setMenuItems({{platform::Bundle::localized("button_delete"),
                        [guard = QPointer<MultiTemplateViewController>(this)] {
                            if (guard)
                                guard->deleteItemAction();
                        }}});
    menu.setTargetRect(rect, m_table);
    menu.setMenuVisible(true, true);
}

void MultiTemplateViewController::deleteItemAction() {
    PreviewButton *button = m_removeButton.data();
    const std::optional<Image> image = m_removeImage;
    // Cleared before acting, so a second delete choice finds nothing and does nothing.
    m_removeButton.clear();
    m_removeImage.reset();
    // Like a drag, a delete waits while the strip animates.
    if (button && image)
        removeThumbnail(button, *image, false);
}

void MultiTemplateViewController::fillLastUsedCell() {
    const QList<Image> *recents = CacheManager::sharedInstance().recentImages();
    const bool empty = !recents || recents->isEmpty();
    // fillStrip gives the number of buttons it removed.
    const int removed =
        SelectionCells::fillStrip(m_lastUsed.strip, empty ? QList<Image>() : *recents, this);
    // The row goes only when the strip was emptied of at least one photo and the row is still
    // shown; last-used always follows header and select-photo, so it is row 2.
    if (removed > 0 && empty && m_table->rowForCell(m_lastUsedCell.get()) >= 0)
        m_table->deleteRows({2}, TableView::RowAnimation::Right);
}

void MultiTemplateViewController::fillResultCell() {
    CacheManager &store = CacheManager::sharedInstance();
    const QList<Image> *results = store.resultImages();
    const bool empty = !results || results->isEmpty();
    const int removed =
        SelectionCells::fillStrip(m_lastResult.strip, empty ? QList<Image>() : *results, this);
    if (removed > 0 && empty && m_table->rowForCell(m_lastResultCell.get()) >= 0) {
        const QList<Image> *recents = store.recentImages();
        // Last-result is row 3 while the last-used row still precedes it, otherwise row 2.
        m_table->deleteRows({recents && !recents->isEmpty() ? 3 : 2},
                            TableView::RowAnimation::Right);
    }
}

void MultiTemplateViewController::startActing() {
    // Table scrolling stays off from startActing until finishActing.
    m_table->setScrollEnabled(false);
}

void MultiTemplateViewController::finishActing() {
    m_table->setScrollEnabled(true);
}
