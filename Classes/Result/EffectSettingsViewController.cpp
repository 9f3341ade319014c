/*
 * Shows the sheet of per-run options (caption, logo, animation, cartoon effect and face autocrop)
 * kept in user defaults, and a section that opens photo-editor tools. Which option rows and
 * sections appear depends on the current template and the animation switch, and the table is
 * updated in place when that switch moves. Any switch or text change is compared with the stored
 * values, and the apply button shows only while they differ. Apply stores the values, tells the
 * delegate and dismisses. Picking a tool with unapplied changes first stores them and re-runs
 * processing through the shared ProcessImageManager with this screen as its delegate; the result
 * opens in the editor, and a finished edit is rendered and pushed to the share screen.
 */
#include "Result/EffectSettingsViewController.h"

#include "Catalogue/Template.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/SectionedTableView.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Processing/ProcessImageManager.h"
#include "Processing/ProcessInfo.h"
#include "Result/EffectSettingsViewControllerDelegate.h"
#include "Result/OffsetTableViewCell.h"
#include "Result/PerRunOptions.h"
#include "Result/ShareViewController.h"
#include "Services/TWAnalitic.h"
#include "Shell/LoadingViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using platform::IndexPath;
using platform::UserDefaults;
using RowAnimation = platform::TableView::RowAnimation;

const QString EffectSettingsViewController::analyticsName = QStringLiteral("Settings");
const QString EffectSettingsViewController::appliedNotification =
    QStringLiteral("kEffectSettingsAppliedNotification");
const QString EffectSettingsViewController::appliedImageKey =
    QStringLiteral("kEffectSettingsImageKey");

namespace {

const QColor kTableBackground(238, 238, 238);
const QColor kLineColor(200, 200, 200);
const QColor kHeadingColor(Qt::darkGray);
const QColor kDarkText(51, 51, 51);
constexpr int kTextFieldLeft = 20;
constexpr int kTextFieldTop = 12;
constexpr int kTextFieldWidth = 288;
constexpr int kTextFieldHeight = 30;
// The state value at which requestDoneState ends the waiting overlay.
constexpr qint32 kResultDownloaded = 5;
const QString kCaricatureGroup = QStringLiteral("anim");

struct EditorRow {
    const char *label;
    const char *image;
    const char *event;
};

// Section 1: the heading, then the tools.
const EditorRow kEditorRows[EffectSettingsViewController::editorRowCount] = {
    {"screen_effect_maual_customizations", nullptr, nullptr},
    {"screen_effect_stickers", "btn_stickers.png", "stickers"},
    {"screen_effect_text", "btn_text.png", "custom_text"},
    {"screen_effect_drawing", "btn_draw.png", "drawing"},
    {"screen_effect_meme", "btn_meme.png", "meme"}};

// The localization key for each main row. Text has none: its empty key makes labelForCell leave
// the label alone.
const char *mainLabel(EffectSettingsViewController::Row row) {
    using Row = EffectSettingsViewController::Row;
    switch (row) {
    case Row::Text:
        return nullptr;
    case Row::Animation:
        return "settings_animation";
    case Row::Cartoon:
        return "settings_cartoon_effect";
    case Row::Autocrop:
        return "settings_face_autocrop";
    case Row::Logo:
        return "screen_effect_settings_watermark";
    }
    return nullptr;
}

// Painted by the style rather than filled: Qt leaves the table unpainted under a filled
// widget inside a fading row, and the screen below the sheet showed through it.
QWidget *painted(const QColor &color) {
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("painted"));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("#painted { background: %1; }").arg(color.name()));
    return widget;
}

// A one-pixel separator line.
QWidget *line() {
    QWidget *widget = painted(kLineColor);
    widget->setFixedHeight(1);
    return widget;
}

} // namespace

// Called before each editor opens, so the editor always gets this tool order and all four
// orientations.
void EffectSettingsViewController::configureEditor() {
    platform::PhotoEditorCustomization::setToolOrder(
        {QStringLiteral("stickers"), QStringLiteral("text"), QStringLiteral("draw"),
         QStringLiteral("meme")});
    using Orientation = platform::Application::Orientation;
    platform::PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::LandscapeLeft, Orientation::LandscapeRight, Orientation::Portrait,
         Orientation::PortraitUpsideDown});
}

EffectSettingsViewController::EffectSettingsViewController(const QString &interfaceFile)
    : m_interfaceFile(interfaceFile) {}

// A run is cancelled, and the manager detached, only while the manager still reports to this
// screen, so a run another screen started is left alone.
EffectSettingsViewController::~EffectSettingsViewController() {
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    if (client->delegate() == this) {
        // Nobody is left to show what the run brings.
        if (m_processing)
            client->cancelProcess();
        client->setDelegate(nullptr);
    }
}

void EffectSettingsViewController::setDelegate(EffectSettingsViewControllerDelegate *delegate) {
    m_delegate = delegate;
    // apply calls the delegate only when this cast found a QObject behind it.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
}

bool EffectSettingsViewController::takesText() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    return current && current->isText();
}

bool EffectSettingsViewController::animates() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    return current && current->supportsAnimation();
}

bool EffectSettingsViewController::isCaricature() {
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    return current && current->group() == kCaricatureGroup;
}

bool EffectSettingsViewController::showsEditorSection() {
    // The editor takes stills only: a morphing caricature hides it as an animation does.
    return !(m_animation && (animates() || isCaricature()));
}

// Main rows in order. Caricatures get [Text?, Animation, Cartoon, Autocrop] and never the logo
// row. An animated template gets [Text?, Animation] with animation on and adds Logo with it off. A
// still template gets [Text?, Logo]. Text appears only for templates that take a caption.
QList<EffectSettingsViewController::Row> EffectSettingsViewController::mainRows() {
    const bool caricature = isCaricature();
    const bool animated = animates();
    QList<Row> rows;
    if (takesText())
        rows.append(Row::Text);
    if (caricature || animated)
        rows.append(Row::Animation);
    if (caricature) {
        rows.append(Row::Cartoon);
        rows.append(Row::Autocrop);
    } else if (!animated || !m_animation) {
        rows.append(Row::Logo);
    }
    return rows;
}

void EffectSettingsViewController::loadView() {
    QWidget *screen = filledView(kTableBackground);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new platform::SectionedTableView(screen);
    m_table->setBackgroundColor(kTableBackground);
    m_table->setSectionDataSource(this);
    layout->addWidget(m_table);
    connect(m_table, &platform::SectionedTableView::rowSelected, this,
            &EffectSettingsViewController::selectRow);
    connect(m_table, &platform::SectionedTableView::backgroundTapped, this,
            &EffectSettingsViewController::hideKeyboard);
    setContentView(m_table);
    setView(screen);
}

void EffectSettingsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // Each switch is created once and reports itself as the sender, so changeSettings can tell
    // which one moved.
    for (platform::Switch **control :
         {&m_swOnOff, &m_swAnimation, &m_swAutocrop, &m_swCartoonize}) {
        *control = new platform::Switch;
        platform::Switch *sender = *control;
        connect(sender, &platform::Switch::valueChanged, this,
                [this, sender] { changeSettings(sender); });
    }
    m_txtText = new platform::TextField;
    // A first placement only; placeTextField sizes the field again whenever the text cell is
    // resized.
    m_txtText->setGeometry(kTextFieldLeft, kTextFieldTop, kTextFieldWidth, kTextFieldHeight);
    m_txtText->setPlaceholderText(platform::Bundle::localized("screen_effect_settings_hint"));
    QFont font(QStringLiteral("Helvetica"));
    font.setWeight(QFont::Light);
    font.setPixelSize(18);
    m_txtText->setFont(font);
    connect(m_txtText, &platform::TextField::editingChanged, this,
            [this] { changeSettings(m_txtText); });
    connect(m_txtText, &platform::TextField::shouldReturn, this,
            &EffectSettingsViewController::hideKeyboard);
    setTitle(platform::Bundle::localized("screen_effect_settings_title"));
    // Escape acts like the back button.
    new platform::EscapeShortcut(view(), [this] { cancel(); });

    // Cells for all five rows are built once, whatever the template. cellForRowAtIndexPath finds a
    // cell by its Row's value, so this order has to follow the Row values.
    const Row rows[] = {Row::Text, Row::Animation, Row::Cartoon, Row::Autocrop, Row::Logo};
    for (Row row : rows) {
        auto cell = std::make_unique<OffsetTableViewCell>(QStringLiteral("Cell"));
        labelForCell(cell.get(), QLatin1String(mainLabel(row)));
        switch (row) {
        case Row::Text:
            cell->textLabel()->hide();
            m_txtText->setParent(cell->contentView());
            // Lets eventFilter see this cell's resizes.
            cell->installEventFilter(this);
            break;
        case Row::Animation:
            cell->setAccessoryView(m_swAnimation);
            break;
        case Row::Cartoon:
            cell->setAccessoryView(m_swCartoonize);
            break;
        case Row::Autocrop:
            cell->setAccessoryView(m_swAutocrop);
            break;
        case Row::Logo:
            cell->setAccessoryView(m_swOnOff);
            break;
        }
        m_mainCells.push_back(std::move(cell));
    }
    for (int row = 0; row < editorRowCount; ++row) {
        auto cell = std::make_unique<OffsetTableViewCell>(QStringLiteral("IconCell"));
        labelForCell(cell.get(), QLatin1String(kEditorRows[row].label));
        if (row == 0) {
            QPalette palette = cell->textLabel()->palette();
            palette.setColor(QPalette::WindowText, kHeadingColor);
            cell->textLabel()->setPalette(palette);
        } else {
            QFont tool(QStringLiteral("Helvetica"));
            tool.setPixelSize(15);
            cell->textLabel()->setFont(tool);
            QPalette palette = cell->textLabel()->palette();
            palette.setColor(QPalette::WindowText, kDarkText);
            cell->textLabel()->setPalette(palette);
            cell->setImage(platform::Image::named(QLatin1String(kEditorRows[row].image)).pixmap());
            cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
            // Row 1 is the first tool, drawn with both lines; each later tool gets a full-width
            // bottom line only.
            cell->setBackgroundView(
                backgroundViewForState(row == 1 ? Position::Only : Position::Last));
        }
        m_editorCells.push_back(std::move(cell));
    }
}

// An empty key leaves the text unchanged; the font and alignment are applied in every case.
void EffectSettingsViewController::labelForCell(OffsetTableViewCell *cell, const QString &key) {
    QLabel *label = cell->textLabel();
    if (!key.isEmpty())
        label->setText(platform::Bundle::main().localizedString(key));
    QFont font(QStringLiteral("Helvetica"));
    font.setWeight(QFont::Light);
    font.setPixelSize(18);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(false);
}

// First and Only get a top line. The bottom line is inset by the cell offset for First and Middle
// and runs full width for Last and Only. With three rows: a top line and an inset bottom, then an
// inset bottom, then a full bottom. The position is stored as a property so cellForRowAtIndexPath
// can keep a background that already fits.
QWidget *EffectSettingsViewController::backgroundViewForState(Position position) {
    QWidget *background = painted(Qt::white);
    background->setFixedHeight(rowHeight);
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (position == Position::First || position == Position::Only)
        layout->addWidget(line());
    layout->addStretch();
    auto *bottom = new QHBoxLayout;
    const bool fullWidth = position == Position::Last || position == Position::Only;
    bottom->setContentsMargins(fullWidth ? 0 : OffsetTableViewCell::offset, 0, 0, 0);
    bottom->addWidget(line());
    layout->addLayout(bottom);
    background->setProperty("position", int(position));
    return background;
}

void EffectSettingsViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    kelvoAppDelegate *delegate = appDelegate();
    const bool premium = delegate && delegate->isPlatinumGroup();
    m_applyButton = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(premium ? QStringLiteral("ic_ok_deluxe.png")
                                       : QStringLiteral("ic_ok.png"))
            .pixmap());
    connect(m_applyButton.get(), &platform::BarButtonItem::triggered, this,
            &EffectSettingsViewController::apply);
    // Hidden until changeSettings finds a value that differs from the stored one.
    m_applyButton->setHidden(true);
    navigationItem()->setRightBarButtonItem(m_applyButton);
    m_backButton = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(premium ? QStringLiteral("ic_back_deluxe.png")
                                       : QStringLiteral("ic_back.png"))
            .pixmap());
    connect(m_backButton.get(), &platform::BarButtonItem::triggered, this,
            &EffectSettingsViewController::cancel);
    navigationItem()->setLeftBarButtonItem(m_backButton);
    if (platform::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    // Reloads the stored values on every appearance, dropping edits left unapplied when the sheet
    // last closed.
    fillControls();
}

void EffectSettingsViewController::viewDidAppear(bool animated) {
    setScreenName(analyticsName);
    BaseViewController::viewDidAppear(animated);
}

void EffectSettingsViewController::fillControls() {
    const UserDefaults &defaults = UserDefaults::standard();
    m_txtText->setText(defaults.stringForKey(PerRunOptions::textKey));
    // The logo switch is inverted: on means no watermark is stored.
    m_swOnOff->setOn(!defaults.boolForKey(PerRunOptions::watermarkKey));
    m_swAnimation->setOn(defaults.boolForKey(PerRunOptions::animationKey));
    m_swAutocrop->setOn(defaults.boolForKey(PerRunOptions::faceAutocropKey));
    m_swCartoonize->setOn(defaults.boolForKey(PerRunOptions::cartoonEffectKey));
    // m_animation follows the switch, so mainRows and showsEditorSection match the stored option.
    m_animation = m_swAnimation->isOn();
    // The controls hold what is stored: nothing to apply.
    m_hasChanged = false;
    m_table->reloadData();
}

bool EffectSettingsViewController::eventFilter(QObject *watched, QEvent *event) {
    // The first main cell is the text row, because viewDidLoad builds it first.
    if (event->type() == QEvent::Resize && !m_mainCells.empty() &&
        watched == m_mainCells.front().get())
        placeTextField();
    return BaseViewController::eventFilter(watched, event);
}

void EffectSettingsViewController::placeTextField() {
    // Outside the caricatures the caption takes the row's width but for a margin each side.
    const QWidget *cell = m_mainCells.front().get();
    // On a 375-wide cell the field is 335 wide; caricatures keep the fixed 288.
    const int width =
        isCaricature() ? kTextFieldWidth : std::max(0, cell->width() - 2 * kTextFieldLeft);
    m_txtText->setGeometry(kTextFieldLeft, kTextFieldTop, width, kTextFieldHeight);
}

int EffectSettingsViewController::numberOfSections(platform::SectionedTableView *) {
    return showsEditorSection() ? 2 : 1;
}

int EffectSettingsViewController::numberOfRowsInSection(platform::SectionedTableView *,
                                                        int section) {
    if (section == editorSection)
        return editorRowCount;
    // Remembers the row count the table was last given, which changeSettings compares against
    // before inserting or deleting the logo row.
    m_rows = numberOfRowInMainSection();
    return int(m_rows);
}

QWidget *EffectSettingsViewController::cellForRowAtIndexPath(platform::SectionedTableView *,
                                                             const IndexPath &indexPath) {
    // The editor section always has all its rows. In the main section, positions past mainRows
    // yield no cell.
    if (indexPath.section() == editorSection)
        return m_editorCells.at(size_t(indexPath.row())).get();
    const QList<Row> rows = mainRows();
    if (indexPath.row() >= rows.size())
        return nullptr;
    OffsetTableViewCell *cell = m_mainCells.at(size_t(rows.at(indexPath.row()))).get();
    const bool first = indexPath.row() == 0;
    const bool last = indexPath.row() == rows.size() - 1;
    const Position position = first && last ? Position::Only
                              : first       ? Position::First
                              : last        ? Position::Last
                                            : Position::Middle;
    const QWidget *background = cell->backgroundView();
    // The background is rebuilt only when the row's position changed, for example when Last
    // becomes Middle after the logo row is inserted.
    if (!background || background->property("position").toInt() != int(position))
        cell->setBackgroundView(backgroundViewForState(position));
    return cell;
}

int EffectSettingsViewController::heightForRowAtIndexPath(platform::SectionedTableView *,
                                                          const IndexPath &) {
    return rowHeight;
}

int EffectSettingsViewController::heightForHeaderInSection(platform::SectionedTableView *, int) {
    return headerHeight;
}

void EffectSettingsViewController::changeSettings(QObject *sender) {
    // Only the animation switch changes the table's layout. Section and row changes go in one
    // update batch, so each shares the same m_animation.
    if (sender == m_swAnimation) {
        m_table->beginUpdates();
        m_animation = m_swAnimation->isOn();
        const int shownSections = m_table->numberOfSections();
        if (!showsEditorSection() && shownSections == 2)
            m_table->deleteSections({editorSection}, RowAnimation::Automatic);
        else if (showsEditorSection() && shownSections == 1)
            m_table->insertSections({editorSection}, RowAnimation::Automatic);
        // For animated templates that are not caricatures, the logo row is the last main row. It
        // is deleted when animation turns on and inserted again at index m_rows when it turns off,
        // which matches mainRows.
        if (animates() && !isCaricature()) {
            const qint64 wanted = numberOfRowInMainSection();
            if (m_animation && m_rows > wanted)
                m_table->deleteRowsAtIndexPaths({IndexPath(0, int(m_rows) - 1)},
                                                RowAnimation::Automatic);
            else if (!m_animation && m_rows < wanted)
                m_table->insertRowsAtIndexPaths({IndexPath(0, int(m_rows))},
                                                RowAnimation::Automatic);
        }
        m_table->endUpdates();
    }
    const UserDefaults &defaults = UserDefaults::standard();
    // The logo switch differs from storage when it equals the stored watermark flag, because of
    // the inversion. The caption is compared only when every switch matches.
    bool changed = m_swOnOff->isOn() == defaults.boolForKey(PerRunOptions::watermarkKey) ||
                   m_swAnimation->isOn() != defaults.boolForKey(PerRunOptions::animationKey) ||
                   m_swAutocrop->isOn() != defaults.boolForKey(PerRunOptions::faceAutocropKey) ||
                   m_swCartoonize->isOn() != defaults.boolForKey(PerRunOptions::cartoonEffectKey);
    if (!changed)
        changed = m_txtText->text() != defaults.stringForKey(PerRunOptions::textKey);
    m_hasChanged = changed;
    if (m_applyButton)
        m_applyButton->setHidden(!changed);
}

void EffectSettingsViewController::saveValues() {
    UserDefaults &defaults = UserDefaults::standard();
    kelvoAppDelegate *delegate = appDelegate();
    const std::shared_ptr<Template> current = delegate ? delegate->currentTemplate() : nullptr;
    const QString title = current ? current->title() : QString();
    // Analytics are sent before the writes below, because they compare the controls with the old
    // stored values; "remove_logo" goes out whenever the logo switch differs from storage, in
    // either direction.
    if (m_txtText->text() != defaults.stringForKey(PerRunOptions::textKey))
        TWAnalitic::sendAction(m_tooltipTapped ? QStringLiteral("add_text_after_addtexttooltip")
                                               : QStringLiteral("add_text"),
                               title);
    if (m_swOnOff->isOn() == defaults.boolForKey(PerRunOptions::watermarkKey))
        TWAnalitic::sendAction(QStringLiteral("remove_logo"), title);
    defaults.setObject(m_txtText->text(), PerRunOptions::textKey);
    defaults.setBool(!m_swOnOff->isOn(), PerRunOptions::watermarkKey);
    defaults.setBool(m_swAnimation->isOn(), PerRunOptions::animationKey);
    defaults.setBool(m_swAutocrop->isOn(), PerRunOptions::faceAutocropKey);
    defaults.setBool(m_swCartoonize->isOn(), PerRunOptions::cartoonEffectKey);
    defaults.synchronize();
}

void EffectSettingsViewController::apply() {
    // Ignored while a re-run is under way.
    if (m_processing)
        return;
    saveValues();
    if (m_delegate && m_delegateObject)
        m_delegate->effectSettingsApplied();
    dismiss();
}

void EffectSettingsViewController::cancel() {
    // Back always leaves: a re-run under way stops rather than hold the screen.
    if (m_processing)
        stopProcessing();
    dismiss();
}

void EffectSettingsViewController::dismiss() {
    // The keyboard is put away before the sheet leaves.
    hideKeyboard();
    dismissViewController(true);
}

void EffectSettingsViewController::stopProcessing() {
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // The flag and overlay are cleared even when the manager already reports to another screen.
    if (client->delegate() == this) {
        client->cancelProcess();
        client->setDelegate(nullptr);
    }
    m_processing = false;
    stopLoading();
}

void EffectSettingsViewController::hideKeyboard() {
    if (m_txtText)
        m_txtText->resignFirstResponder();
}

void EffectSettingsViewController::showOverlay() {
    startLoading();
    loadingViewController()->setLoadingText(platform::Bundle::localized("screen_effect_waiting"));
}

void EffectSettingsViewController::selectRow(const IndexPath &indexPath) {
    hideKeyboard();
    // Only tool rows count; the heading and anything picked during a run are ignored.
    if (indexPath.section() != editorSection || indexPath.row() < 1 ||
        indexPath.row() >= editorRowCount || m_processing)
        return;
    TWAnalitic::sendAction(QStringLiteral("postprocessing_quillery_select"),
                           QLatin1String(kEditorRows[indexPath.row()].event));
    configureEditor();
    // Unapplied changes are stored and rendered first, and the editor opens from
    // imageProcessingDone. Otherwise it opens on the last image at once.
    if (m_hasChanged) {
        showOverlay();
        processImage();
        return;
    }
    openEditor(m_image);
}

void EffectSettingsViewController::processImage() {
    saveValues();
    m_processing = true;
    ProcessImageManager *client = ProcessImageManager::defaultManager();
    // The stored options are written into the manager's current request, and the run uses the
    // manager's own images. The delegate is set before the start so no report is missed.
    if (const std::shared_ptr<ProcessInfo> request = client->processInfo())
        PerRunOptions::applyTo(*request, animates());
    client->setDelegate(this);
    client->startProcessImages(client->images());
}

void EffectSettingsViewController::requestDoneState(qint32 state, ProcessImageManager *) {
    // Other states leave the overlay up.
    if (state != kResultDownloaded)
        return;
    stopLoading();
    m_processing = false;
}

void EffectSettingsViewController::imageProcessingDone(const QByteArray &data,
                                                       ProcessImageManager *) {
    stopLoading();
    m_processing = false;
    // Listeners get the raw data even when it does not decode into an image.
    platform::NotificationCenter::defaultCenter().post(appliedNotification, nullptr,
                                                       {{appliedImageKey, data}});
    const platform::Image result = platform::Image::fromData(data);
    // The editor never opens on nothing.
    if (result.isNull()) {
        requestFailedWithError(platform::Bundle::localized("error_unknown"), nullptr);
        return;
    }
    m_image = result;
    openEditor(m_image);
}

void EffectSettingsViewController::requestFailedWithError(const QString &message,
                                                          ProcessImageManager *) {
    stopLoading();
    m_processing = false;
    // The message goes in the alert's title.
    auto *alert =
        new platform::AlertView(message, QString(), platform::Bundle::localized("message_ok"));
    alert->show();
}

void EffectSettingsViewController::openEditor(const platform::Image &image) {
    QString error;
    const std::shared_ptr<platform::PhotoEditorController> editor =
        platform::PhotoEditorController::create(image, &error);
    // If the editor cannot be created, the error is only logged and no overlay is shown.
    if (!editor) {
        qWarning("EffectSettingsViewController: the photo editor cannot open: %s",
                 qPrintable(error));
        return;
    }
    editor->setDelegate(this);
    showOverlay();
    // The guard lets the completion run after this screen is gone without touching it.
    QPointer<EffectSettingsViewController> guard(this);
    presentViewController(editor, true, [guard] {
        if (guard)
            guard->stopLoading();
    });
}

void EffectSettingsViewController::photoEditorDidFinish(platform::PhotoEditorController *editor,
                                                        const platform::Image &) {
    QPointer<EffectSettingsViewController> guard(this);
    QPointer<platform::PhotoEditorController> reporter(editor);
    // The image the editor passes is not used: after the editor closes, the screen's own image is
    // rendered full size by the editor. The result comes back on the main queue, and both the
    // screen and the editor are checked for being alive at each step.
    dismissViewController(true, [guard, reporter] {
        EffectSettingsViewController *screen = guard.data();
        if (!screen || !reporter)
            return;
        screen->showOverlay();
        const platform::Image original = screen->m_image;
        reporter->renderFullSize(
            original, [guard, original](const platform::Image &rendered, const QString &error) {
                platform::MainQueue::async([guard, original, rendered, error] {
                    EffectSettingsViewController *self = guard.data();
                    if (!self)
                        return;
                    self->stopLoading();
                    if (!error.isEmpty()) {
                        qWarning("EffectSettingsViewController: the edit was not rendered: %s",
                                 qPrintable(error));
                        return;
                    }
                    // An empty render falls back to the unedited image; a render error shows
                    // nothing further.
                    self->openShareScreen(rendered.isNull() ? original : rendered);
                });
            });
    });
}

void EffectSettingsViewController::photoEditorDidCancel(platform::PhotoEditorController *) {
    dismissViewController(true);
}

void EffectSettingsViewController::openShareScreen(const platform::Image &edited) {
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    ShareContent content;
    content.image = edited;
    content.quilleryType = -4;
    const std::shared_ptr<ProcessInfo> request =
        ProcessImageManager::defaultManager()->processInfo();
    // Without a current request, the share screen is told no logo is needed.
    content.logoRequired = request && request->isWaterMark();
    const QString file = QStringLiteral("ShareViewController");
    // Pads load the "_Pad" interface file.
    auto share =
        std::make_shared<ShareViewController>(platform::Device::isPad() ? file + "_Pad" : file);
    share->setContent(content);
    navigation->pushViewController(share, true);
}
