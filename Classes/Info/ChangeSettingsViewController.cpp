/*
 * Shows the quality screen for one network settings key: three level rows with a checkmark on the
 * current level, and a description row holding a bundled web page. The key must be set before the
 * view loads, since viewDidLoad uses it as the title and every lookup reads it. Tapping a level
 * replaces that key's profile in the application delegate's settings map with a fresh profile of
 * that level and reloads the table, which redraws the checkmarks from the stored level.
 */
#include "ChangeSettingsViewController.h"

#include "Catalogue/TWSettings.h"
#include "Shell/kelvoAppDelegate.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/PreferredLanguages.h"
#include "Platform/Services/WebContentView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Indexed by row, and the rows match the levels 0 to 2 of the profiles, so row i shows level i's
// title.
const char *const kLevelTitles[] = {"screen_settings_low_title", "screen_settings_mid_title",
                                    "screen_settings_high_title"};

// Null when the application's delegate is not of this delegate type; callers then act as if there
// were no settings.
kelvoAppDelegate *applicationDelegate() {
    return qobject_cast<kelvoAppDelegate *>(platform::Application::shared().delegate());
}

} // namespace

ChangeSettingsViewController::ChangeSettingsViewController() = default;

// Stops any page load first, then detaches from the table before freeing the cells the table hands
// back.
ChangeSettingsViewController::~ChangeSettingsViewController() {
    if (m_webView)
        m_webView->stopLoading();
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setTableDelegate(nullptr);
    }
    // The table hands its cells back rather than delete them.
    qDeleteAll(m_cells);
}

// The language code is uppercased to form the file name, so "de" looks for Settings_DE.html; when
// that page is not bundled the English page is used, and an empty path means neither exists.
QString ChangeSettingsViewController::pagePath(const QString &preferredLanguage) {
    const platform::Bundle &bundle = platform::Bundle::main();
    const QString path = bundle.pathForResource(
        QStringLiteral("Settings_%1").arg(preferredLanguage.toUpper()), QStringLiteral("html"));
    return path.isEmpty()
               ? bundle.pathForResource(QStringLiteral("Settings_EN"), QStringLiteral("html"))
               : path;
}

void ChangeSettingsViewController::loadView() {
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor(239, 239, 244));
    root->setPalette(palette);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new platform::TableView(root);
    m_table->setObjectName(QStringLiteral("qualityTable"));
    layout->addWidget(m_table);

    // One cell per level row, LowRow through HighRow, appended in order so each list index equals
    // its row; the title and checkmark are filled later in cellForRow.
    for (int row = LowRow; row <= HighRow; ++row) {
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("levelCell%1").arg(row));
        cell->setAutoFillBackground(true);
        QPalette cellPalette = cell->palette();
        cellPalette.setColor(QPalette::Window, Qt::white);
        cell->setPalette(cellPalette);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(15, 0, 15, 0);
        auto *title = new QLabel(cell);
        auto *checkmark = new QLabel(QStringLiteral("\u2713"), cell);
        checkmark->setObjectName(QStringLiteral("checkmark"));
        checkmark->setStyleSheet(QStringLiteral("color: #2383c6; font-weight: bold;"));
        // The labels pass clicks through, so a click anywhere in the cell selects the row.
        for (QLabel *label : {title, checkmark})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        cellLayout->addWidget(title, 1);
        cellLayout->addWidget(checkmark);
        m_cells.append(cell);
        m_titles.append(title);
        m_checkmarks.append(checkmark);
    }
    auto *description = new QWidget;
    description->setObjectName(QStringLiteral("descriptionCell"));
    auto *descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->setContentsMargins(0, 10, 0, 0);
    m_webView = new platform::WebContentView(description);
    m_webView->setObjectName(QStringLiteral("settingsWebView"));
    // The description's links load in this same view (no navigation policy); unlike the
    // FAQ's, nothing here leaves for the desktop.
    descriptionLayout->addWidget(m_webView);
    // The description cell is appended last and has no entry in the title or checkmark lists.
    m_cells.append(description);
    setView(root);
}

void ChangeSettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The title is the raw settings key, not a localized text.
    setTitle(m_settingsKey);
    const kelvoAppDelegate *delegate = applicationDelegate();
    const bool premium = delegate && delegate->isPlatinumGroup();
    auto done = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(premium ? QStringLiteral("ic_ok_deluxe.png")
                                       : QStringLiteral("ic_ok.png"))
            .pixmap());
    connect(done.get(), &platform::BarButtonItem::triggered, this,
            &ChangeSettingsViewController::backBtnPressed);
    navigationItem()->setLeftBarButtonItem(done);
    new platform::EscapeShortcut(view(), [this] { backBtnPressed(); });
    m_table->setDataSource(this);
    m_table->setTableDelegate(this);
    m_table->reloadData();
}

void ChangeSettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The page is reloaded on every appearance from the first preferred language; a missing page
    // only logs a warning and leaves the view as it was.
    const QString page = pagePath(platform::PreferredLanguages::first());
    if (page.isEmpty())
        qWarning("ChangeSettingsViewController: the bundle has no settings page");
    else
        m_webView->loadFile(page);
}

void ChangeSettingsViewController::backBtnPressed() {
    if (platform::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

// -1 means no delegate or no profile under the key; no row equals it, so no checkmark shows.
int ChangeSettingsViewController::currentType() const {
    kelvoAppDelegate *delegate = applicationDelegate();
    if (!delegate)
        return -1;
    const std::shared_ptr<const TWSettings> profile = delegate->settings().value(m_settingsKey);
    return profile ? profile->currentType() : -1;
}

int ChangeSettingsViewController::numberOfRows(platform::TableView *) {
    return int(m_cells.size());
}

QWidget *ChangeSettingsViewController::cellForRow(platform::TableView *, int row) {
    // Only level rows have title and checkmark labels; the description cell is returned as built.
    // Texts and checkmark are refreshed on each request, so the reload after a tap moves the
    // checkmark.
    if (row <= HighRow) {
        m_titles[row]->setText(platform::Bundle::localized(kLevelTitles[row]));
        m_checkmarks[row]->setVisible(currentType() == row);
    }
    return m_cells.value(row);
}

int ChangeSettingsViewController::heightForRow(platform::TableView *, int row) {
    return row == DescriptionRow ? descriptionRowHeight : levelRowHeight;
}

void ChangeSettingsViewController::didSelectRow(int row) {
    // Taps on the description row are ignored.
    if (row < LowRow || row > HighRow)
        return;
    kelvoAppDelegate *delegate = applicationDelegate();
    if (!delegate)
        return;
    // The map is copied, changed and set back whole, so the delegate sees the change only through
    // setSettings; the fresh profile carries the level's default sizes and qualities, replacing
    // whatever the old one held.
    kelvoAppDelegate::SettingsMap settings = delegate->settings();
    settings.insert(m_settingsKey, std::make_shared<const TWSettings>(row));
    delegate->setSettings(settings);
    m_table->reloadData();
}

void ChangeSettingsViewController::didSelectRow(platform::TableView *, int row) {
    didSelectRow(row);
}
