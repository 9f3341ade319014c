/*
 * Builds every cell once in loadView and keeps it in its own unique_ptr; the table only sees the
 * subset that updateTableContent copies into m_tableContent for the current mode and the store's
 * lists. reloadTemplate settles the mode first: a current template on the app delegate forces the
 * template mode, otherwise the editor or stickers group keeps its preview and title. Camera and
 * library picks go through PhotoIntake and come back in addImageWithNameAndUpdate, and they join
 * thumbnail taps and samples at goToCropPageWithImage, which either emits screenRequested for the
 * crop screen or opens the photo editor. A strip refill that empties a list deletes its row,
 * always reading the row index before m_tableContent is rebuilt.
 */
#include "TemplateViewController.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Template.h"
#include "PhotoEditorRoad.h"
#include "PhotoIntake.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"
#include "PreviewButton.h"
#include "SelectionCells.h"
#include "Services/TWAnalitic.h"
#include "Shell/SelectImageButton.h"
#include "Shell/kelvoAppDelegate.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ImageView;
using platform::PhotoEditorController;
using platform::ScrollView;
using platform::TableView;

// Handed to the photo editor only when the mode is the editor group; openPhotoEditor gives every
// other mode stickerTools.
const QStringList TemplateViewController::editorTools = {
    QStringLiteral("enhance"),   QStringLiteral("focus"),  QStringLiteral("orientation"),
    QStringLiteral("crop"),      QStringLiteral("color"),  QStringLiteral("lighting"),
    QStringLiteral("sharpness"), QStringLiteral("redeye"), QStringLiteral("whiten"),
    QStringLiteral("blemish")};

namespace {

// Row heights come from SelectionCells so heightForRow matches the cells it built; every row other
// than the header and the button cell uses stripTitleHeight + stripHeight.
constexpr int headerHeight = SelectionCells::headerHeight;
constexpr int selectPhotoHeight = SelectionCells::selectPhotoHeight;
constexpr int stripTitleHeight = SelectionCells::stripTitleHeight;

} // namespace

// The lambdas capture this and read m_quilleryType when called, so a setQuilleryType made after
// construction still decides the pick's action. A finished pick comes back through
// addImageWithNameAndUpdate, and a missing network through noInternetMessage.
TemplateViewController::TemplateViewController()
    : m_intake(std::make_unique<PhotoIntake>(
          PhotoIntake::Screen{this,
                              [this] { return selectionAction(m_quilleryType); },
                              [this](const QString &name) { addImageWithNameAndUpdate(name); },
                              [this] { noInternetMessage(); },
                              true,
                              {},
                              {}})) {}

// Drops both observers registered in viewDidLoad, so their lambdas, which capture this, go with
// the screen.
TemplateViewController::~TemplateViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The data source is set while m_tableContent is still empty, so numberOfRows answers 0 until
// viewDidLoad calls updateTableContent.
void TemplateViewController::loadView() {
    auto *screen = filledView(Qt::white);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new TableView(screen);
    m_table->setBackgroundColor(Qt::white);
    layout->addWidget(m_table);
    buildCells();
    m_table->setDataSource(this);
    setView(screen);
}

// The three strips come from the same factory; only the members that receive them tell the recent,
// result and flow strips apart.
void TemplateViewController::buildCells() {
    m_header = SelectionCells::header();
    // m_cellHeader owns the header cell, while m_header keeps its parts for showModeBadges in
    // reloadTemplate.
    m_cellHeader.reset(m_header.cell);
    m_imgPreview = m_header.preview;
    // The "new" mark sits on the preview's corner.
    m_detailImageView = new ImageView(m_imgPreview);
    m_detailImageView->setGeometry(0, 0, 40, 40);
    m_detailImageView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_firstDetailBadge = m_header.firstBadge;
    m_secondDetailBadge = m_header.secondBadge;
    m_lblDescription = m_header.description;

    m_selectPhotoCell.reset(
        SelectionCells::selectPhotoCell(&m_btnSelectFromCamera, &m_btnSelectFromLibrary));
    connect(m_btnSelectFromCamera, &QPushButton::clicked, this,
            &TemplateViewController::clickSelectFromCamera);
    connect(m_btnSelectFromLibrary, &QPushButton::clicked, this,
            &TemplateViewController::clickSelectFromLibrary);

    // The recent strip's scroll view is also the key stripHolding, deleteImage and removeButton
    // compare against to choose between the recent and the result lists.
    const SelectionCells::Strip lastUsed = SelectionCells::strip();
    m_lastUsedCell.reset(lastUsed.cell);
    m_lastUsedTitle = lastUsed.title;
    m_lastUsedScrollView = lastUsed.strip;
    const SelectionCells::Strip lastResult = SelectionCells::strip();
    m_lastResultCell.reset(lastResult.cell);
    m_lastEditedLabel = lastResult.title;
    m_lastResultScrollView = lastResult.strip;
    const SelectionCells::Strip flow = SelectionCells::strip();
    m_photoFlowCell.reset(flow.cell);
    m_photoFlowLabel = flow.title;
    m_photoFlowScrollView = flow.strip;

    // Each sample button reports its tag; sampleButton maps it back by subtracting
    // kFirstSampleTag, and an out-of-range tag gives nullptr through QList::value.
    const SelectionCells::Samples samples =
        SelectionCells::samples([this](int tag) { selectSampleImage(tag); });
    m_sampleCell.reset(samples.cell);
    m_sampleTitle = samples.title;
    m_sampleButtons = samples.buttons;
}

QPushButton *TemplateViewController::sampleButton(int tag) const {
    return m_sampleButtons.value(tag - kFirstSampleTag);
}

// The face-detection wording is chosen once here. The flow observer is registered only if the mode
// is already the editor group at load; a later mode change neither adds nor removes it.
void TemplateViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    m_lblDescription->setText(current && current->isFaceDetection()
                                  ? platform::Bundle::localized("screen_select_use_face")
                                  : platform::Bundle::localized("screen_select_photo"));
    m_btnSelectFromCamera->setText(platform::Bundle::localized("button_camera"));
    m_btnSelectFromLibrary->setText(platform::Bundle::localized("button_gallery"));
    m_lastUsedTitle->setText(platform::Bundle::localized("title_last_used"));
    m_lastEditedLabel->setText(platform::Bundle::localized("title_last_edited"));
    m_photoFlowLabel->setText(platform::Bundle::localized("title_photoflow"));
    m_sampleTitle->setText(platform::Bundle::localized("title_sample"));
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::Application::didBecomeActiveNotification, nullptr,
                       [this](const platform::Notification &) { reloadTemplate(); });
    updateTableContent();
    if (m_quilleryType == kEditorType)
        center.addObserver(this, CacheManager::flowImagesUpdateNotification, nullptr,
                           [this](const platform::Notification &) { fillFlowCell(); });
}

// reloadTemplate must come before updateTableContent: it may switch the mode to the template one,
// which decides whether the header and sample rows exist. The strips are refilled after reloadData
// so their row removals act on rows the table already has.
void TemplateViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    reloadTemplate();
    updateTableContent();
    m_table->reloadData();
    fillLastUsedCell();
    fillResultCell();
    navigationItem()->setRightBarButtonItem(nullptr);
}

// The flow strip is refilled on every appearance in the editor mode, besides the refills driven by
// the store's notification.
void TemplateViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (m_quilleryType == kEditorType)
        fillFlowCell();
    setScreenName(analyticsName);
}

// Without a current template the group's preview and title are applied instead; with one, the mode
// becomes the template mode even on a screen made for a group.
void TemplateViewController::reloadTemplate() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    if (!current) {
        reloadGroup();
        return;
    }
    m_quilleryType = kTemplateType;
    SelectionCells::showModeBadges(m_header, current->isFaceDetection(),
                                   current->supportsAnimation());
    // The "new" image is only set, never cleared, here; the view is shown in both cases.
    if (current->isNew())
        m_detailImageView->setPixmap(
            platform::Image::named(QStringLiteral("badge_new.png")).pixmap());
    m_detailImageView->setVisible(true);
    setTitle(QString(current->title()).remove(QLatin1Char('\n')));
    // delegate is non-null here, since current could only be found through it.
    if (const std::shared_ptr<Template> watched = delegate->obtainTemplate())
        watched->setMode(1);
    // loadPreview gets a getter rather than a copy, so it can read the title as it stands later,
    // after another reload may have changed it.
    m_previewTitle = current->title();
    loadPreview(this, false, m_previewTitle, m_imgPreview, [this] { return m_previewTitle; });
    m_table->reloadData();
}

void TemplateViewController::reloadGroup() {
    // In the template mode there is no group preview to load, so nothing changes.
    if (m_quilleryType != kEditorType && m_quilleryType != kStickersType)
        return;
    const bool editor = m_quilleryType == kEditorType;
    m_previewTitle = editor ? QStringLiteral("editor") : QStringLiteral("stickers");
    loadPreview(this, true, m_previewTitle, m_imgPreview, [this] { return m_previewTitle; });
    setTitle(
        platform::Bundle::localized(editor ? "group_quillery_editor" : "group_quillery_stickers")
            .remove(QLatin1Char('\n')));
}

// Row order: header (template), buttons, recents (if any), results (if any, not the editor group),
// flow (editor group, if any), samples (template). For example, the editor group with recents and
// flow photos gets three rows: buttons, recents, flow; a template with empty lists gets header,
// buttons, samples.
void TemplateViewController::updateTableContent() {
    CacheManager &store = CacheManager::sharedInstance();
    const QList<Image> *recents = store.recentImages();
    const QList<Image> *results = store.resultImages();
    const bool hasRecents = recents && !recents->isEmpty();
    const bool hasResults = results && !results->isEmpty();
    m_tableContent.clear();
    if (m_quilleryType == kTemplateType)
        m_tableContent.append(m_cellHeader.get());
    m_tableContent.append(m_selectPhotoCell.get());
    if (hasRecents)
        m_tableContent.append(m_lastUsedCell.get());
    if (hasResults && m_quilleryType != kEditorType)
        m_tableContent.append(m_lastResultCell.get());
    if (m_quilleryType == kEditorType) {
        const QList<Image> *flow = store.flowImages();
        if (flow && !flow->isEmpty())
            m_tableContent.append(m_photoFlowCell.get());
    }
    if (m_quilleryType == kTemplateType)
        m_tableContent.append(m_sampleCell.get());
}

// value answers nullptr for a row outside m_tableContent.
int TemplateViewController::numberOfRows(TableView *) {
    return int(m_tableContent.size());
}

QWidget *TemplateViewController::cellForRow(TableView *, int row) {
    return m_tableContent.value(row);
}

int TemplateViewController::heightForRow(TableView *, int row) {
    const QWidget *cell = m_tableContent.value(row);
    if (cell == m_cellHeader.get())
        return headerHeight;
    if (cell == m_selectPhotoCell.get())
        return selectPhotoHeight;
    return stripTitleHeight + stripHeight;
}

int TemplateViewController::fillStrip(ScrollView *strip, const QList<Image> &images) {
    return SelectionCells::fillStrip(strip, images, this);
}

// The row goes only when the refill removed thumbnails, the list is now empty and the row was
// shown. Its index is read before updateTableContent drops the cell, because deleteRows needs the
// old position: with header, buttons and recents shown, row 2 is deleted.
void TemplateViewController::fillLastUsedCell() {
    const QList<Image> *recents = CacheManager::sharedInstance().recentImages();
    const int removed = fillStrip(m_lastUsedScrollView, recents ? *recents : QList<Image>());
    const int row = int(m_tableContent.indexOf(m_lastUsedCell.get()));
    if (removed > 0 && (!recents || recents->isEmpty()) && row >= 0) {
        updateTableContent();
        m_table->deleteRows({row}, TableView::RowAnimation::Right);
    }
}

// Same rule as the recents row, with the table's automatic animation.
void TemplateViewController::fillResultCell() {
    const QList<Image> *results = CacheManager::sharedInstance().resultImages();
    const int removed = fillStrip(m_lastResultScrollView, results ? *results : QList<Image>());
    const int row = int(m_tableContent.indexOf(m_lastResultCell.get()));
    if (removed > 0 && (!results || results->isEmpty()) && row >= 0) {
        updateTableContent();
        m_table->deleteRows({row}, TableView::RowAnimation::Automatic);
    }
}

// hadSubviews is read before the refill, which replaces the strip's thumbnails. Empty before and
// after: nothing. Filled while the row is missing: appended and inserted at the end, which matches
// updateTableContent, since flow is the last row in the editor mode. Thumbnails before and an
// empty list now: the row is deleted.
void TemplateViewController::fillFlowCell() {
    const QList<Image> *flow = CacheManager::sharedInstance().flowImages();
    const bool filled = flow && !flow->isEmpty();
    const bool hadSubviews = !m_photoFlowScrollView->contentView()
                                  ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)
                                  .isEmpty();
    fillStrip(m_photoFlowScrollView, filled ? *flow : QList<Image>());
    // A screen made for the editor group that a current template turned to the template mode
    // never shows the row.
    if (m_quilleryType != kEditorType)
        return;
    const int row = int(m_tableContent.indexOf(m_photoFlowCell.get()));
    if (!hadSubviews || filled) {
        if (filled && row < 0) {
            m_tableContent.append(m_photoFlowCell.get());
            m_table->insertRows({int(m_tableContent.size()) - 1},
                                TableView::RowAnimation::Automatic);
        }
    } else if (row >= 0) {
        updateTableContent();
        m_table->deleteRows({row}, TableView::RowAnimation::Automatic);
    }
}

void TemplateViewController::noInternetMessage() {
    auto *alert =
        new platform::AlertView(QString(), platform::Bundle::localized("message_nointernet"),
                                platform::Bundle::localized("message_ok"));
    alert->show();
}

void TemplateViewController::clickSelectFromCamera() {
    m_intake->clickSelectFromCamera();
}

void TemplateViewController::clickSelectFromLibrary() {
    m_intake->clickSelectFromLibrary();
}

// The network is checked before either hand-off. The crop screen gets a one-photo list.
void TemplateViewController::goToCropPageWithImage(const Image &image) {
    if (!isOnline(*this)) {
        noInternetMessage();
        return;
    }
    if (m_quilleryType == kTemplateType)
        emit screenRequested(QStringLiteral("CropViewController"), {image});
    else
        openPhotoEditor(image);
}

// Reopens on m_originalImage, the full-size photo the editor last worked on.
void TemplateViewController::selectIconForButton() {
    if (!checkOnline(*this))
        return;
    PhotoEditorRoad::open(*this, this, m_originalImage);
}

// Without a navigation controller the editor is not opened and nothing is reported.
void TemplateViewController::openPhotoEditor(const Image &image) {
    if (!navigationController())
        return;
    PhotoEditorRoad::openWithTools(*this, this, image,
                                   m_quilleryType == kEditorType ? editorTools : stickerTools,
                                   m_originalImage);
}

// The first callback refreshes the recent strip and the table once the result is kept; the second
// forwards the save-and-share hand-off as presentedScreenRequested.
void TemplateViewController::photoEditorDidFinish(PhotoEditorController *editor,
                                                  const platform::Image &) {
    PhotoEditorRoad::finish(*this, editor, m_originalImage,
                            {m_quilleryType, false,
                             [this] {
                                 fillLastUsedCell();
                                 m_table->reloadData();
                             },
                             [this](const QString &interfaceFile, const ShareContent &content) {
                                 emit presentedScreenRequested(interfaceFile, content);
                             }});
}

// Any mode other than the editor group, the template mode included, is reported as a stickers
// cancel.
void TemplateViewController::photoEditorDidCancel(PhotoEditorController *) {
    m_table->reloadData();
    TWAnalitic::sendAction(m_quilleryType == kEditorType ? QStringLiteral("editor_cancel")
                                                         : QStringLiteral("stickers_cancel"));
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

// With fewer than two recent photos the whole table is reloaded; otherwise only the section fades.
// The photo is prepared in the store under its name before the hand-off, and it carries a null
// date.
void TemplateViewController::addImageWithNameAndUpdate(const QString &name) {
    const QList<Image> *recents = CacheManager::sharedInstance().recentImages();
    if (!recents || recents->size() < 2)
        m_table->reloadData();
    else
        m_table->reloadSection(TableView::RowAnimation::Fade);
    const Image image(name, QDateTime());
    CacheManager::prepareImageForName(name);
    goToCropPageWithImage(image);
}

// An empty name from pickSample opens nothing.
void TemplateViewController::selectSampleImage(int tag) {
    if (!checkOnline(*this))
        return;
    const QString name = pickSample(m_quilleryType, tag);
    if (!name.isEmpty())
        goToCropPageWithImage(Image(name, QDateTime()));
}

// Only the recent and result strips are searched, so a flow thumbnail answers nullptr: selectImage
// tests for the flow separately, and a long press or deletion on it does nothing.
ScrollView *TemplateViewController::stripHolding(const QWidget *button) const {
    return SelectionCells::stripHolding(button, {m_lastUsedScrollView, m_lastResultScrollView});
}

// fromFlow compares the button's parent with the flow strip's content view because stripHolding
// never finds the flow strip.
void TemplateViewController::selectImage(const Image &image, PreviewButton *button, qint64) {
    if (!checkOnline(*this))
        return;
    const ScrollView *strip = stripHolding(button);
    const bool fromFlow = button && button->parentWidget() == m_photoFlowScrollView->contentView();
    goToCropPageWithImage(image);
    reportStrip(m_quilleryType, fromFlow ? m_photoFlowScrollView : strip, m_lastUsedScrollView,
                m_lastResultScrollView, m_photoFlowScrollView);
}

// The photo, button and index are kept for deleteAction. The button sits in a QPointer, so it
// reads null if the thumbnail is destroyed before the menu answers.
void TemplateViewController::longPressActionForButton(PreviewButton *button, const Image &image,
                                                      qint64 index) {
    const ScrollView *strip = stripHolding(button);
    if (!strip)
        return;
    m_removeImage = image;
    m_removeButton = button;
    m_removeIndex = index;
    showDeleteMenu(this, button, m_table, [this] { deleteAction(); });
}

void TemplateViewController::deleteAction() {
    if (m_removeImage)
        deleteImage(*m_removeImage, qobject_cast<PreviewButton *>(m_removeButton.data()),
                    m_removeIndex);
}

// The photo is forgotten from the recents when it sat in the recent strip, else from the results,
// before its thumbnail slides away.
void TemplateViewController::deleteImage(const Image &image, PreviewButton *button, qint64) {
    const ScrollView *strip = stripHolding(button);
    if (!strip)
        return;
    SelectionCells::forgetStoredImage(image, strip == m_lastUsedScrollView);
    removeButton(button);
}

// The frame is moved up by the strip's height so the thumbnail leaves through the top edge. The
// QPointer stops the refill if the screen is gone when the animation ends, and the strip's
// identity is captured as a bool beforehand. The refill may also delete the emptied row.
void TemplateViewController::removeButton(QWidget *button) {
    ScrollView *strip = stripHolding(button);
    if (!strip)
        return;
    QRect frame = button->geometry();
    frame.moveTop(-strip->height());
    QPointer<TemplateViewController> guard(this);
    const bool recent = strip == m_lastUsedScrollView;
    platform::Animation::animate(removeSeconds, {platform::Animation::geometry(button, frame)},
                                 [guard, recent] {
                                     if (!guard)
                                         return;
                                     if (recent)
                                         guard->fillLastUsedCell();
                                     else
                                         guard->fillResultCell();
                                 });
}

// Scrolling stays off while a thumbnail acts so the table does not move under it; finishActing
// turns it back on.
void TemplateViewController::startActing() {
    m_table->setScrollEnabled(false);
}

void TemplateViewController::finishActing() {
    m_table->setScrollEnabled(true);
}
