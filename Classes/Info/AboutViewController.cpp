/*
 * Builds the about screen as a fixed table of prebuilt cells, one per Row value in enum order, and
 * answers the table's data source and delegate calls from those lists. loadView creates every cell
 * and label, viewDidLoad fills the fixed texts and only then attaches itself to the table, and
 * each appearance refreshes the back button and the two network rows from the application
 * delegate's settings. Row taps open the quality screen for a network key, the FAQ, or a feedback
 * mail; the follow buttons open an app address or its web fallback.
 */
#include "AboutViewController.h"

#include "Catalogue/TWSettings.h"
#include "Info/ChangeSettingsViewController.h"
#include "Info/FAQViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/Device.h"
#include "Platform/Services/MailComposeViewController.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/EscapeShortcut.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/TableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kGroupBackground(239, 239, 244);
const QColor kTitleColor(109, 109, 114);
const QColor kValueColor(142, 142, 147);
constexpr int kRowHeight = 44;
constexpr int kTitleRowHeight = 44;
// The follow row also holds the two buttons and is taller than the rest.
constexpr int kFollowRowHeight = 64;

} // namespace

const QString AboutViewController::analyticsName = QStringLiteral("About");
const QString AboutViewController::supportAddress = QStringLiteral("support@kelvo-labs.example");
const QUrl
    AboutViewController::twitterAppUrl(QStringLiteral("twitter://user?screen_name=kelvoapp"));
const QUrl AboutViewController::twitterWebUrl(QStringLiteral("https://twitter.com/kelvoapp"));
const QUrl AboutViewController::facebookAppUrl(QStringLiteral("fb://profile/418305926617342"));
const QUrl
    AboutViewController::facebookWebUrl(QStringLiteral("https://www.facebook.com/418305926617342"));

AboutViewController::AboutViewController() = default;

// Clearing the data source and delegate first keeps the table from asking a controller being
// destroyed for rows or cells.
AboutViewController::~AboutViewController() {
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setTableDelegate(nullptr);
    }
    // The table hands its cells back rather than delete them.
    qDeleteAll(m_cells);
}

// Cells must be added in Row order: the assertion checks that the row equals the current count, so
// each cell's list index is its Row value, which cellForRow and heightForRow rely on. Title rows
// get the group background and a 14 pixel top margin that pushes their caption down.
QWidget *AboutViewController::addCell(Row row, int height) {
    auto *cell = new QWidget;
    const bool title = row == NetworkTitleRow || row == FeedbackTitleRow;
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, title ? kGroupBackground : QColor(Qt::white));
    cell->setPalette(palette);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(15, title ? 14 : 0, 15, 0);
    Q_ASSERT(m_cells.size() == row);
    m_cells.append(cell);
    m_heights.append(height);
    return cell;
}

// Each label stretches with factor 1 and ignores the mouse, so a click falls through to the cell
// and selects the row; title labels get a 13 pixel font and the title color.
QLabel *AboutViewController::addLabel(QWidget *cell, bool title) {
    auto *label = new QLabel(cell);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (title) {
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kTitleColor);
        label->setPalette(palette);
    }
    // The cast holds only because addCell gives every cell a QHBoxLayout.
    static_cast<QHBoxLayout *>(cell->layout())->addWidget(label, 1);
    return label;
}

void AboutViewController::loadView() {
    QWidget *root = filledView(kGroupBackground);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new platform::TableView(root);
    m_table->setObjectName(QStringLiteral("aboutTable"));
    layout->addWidget(m_table);
    setContentView(m_table);

    // Cells are created in exact Row order, VersionRow through FollowRow, to satisfy addCell's
    // index assertion; reordering these calls would trip it.
    m_versionLabel = addLabel(addCell(VersionRow, kRowHeight), false);
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_settingsLabel = addLabel(addCell(NetworkTitleRow, kTitleRowHeight), true);
    QWidget *edge = addCell(EdgeRow, kRowHeight);
    m_edgeTitleLabel = addLabel(edge, false);
    m_edgeValueLabel = addLabel(edge, false);
    QWidget *wifi = addCell(WifiRow, kRowHeight);
    m_wifiTitleLabel = addLabel(wifi, false);
    m_wifiValueLabel = addLabel(wifi, false);
    // The two value labels sit right-aligned after their titles in the same row, in the lighter
    // value color.
    for (QLabel *value : {m_edgeValueLabel, m_wifiValueLabel}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, kValueColor);
        value->setPalette(palette);
    }
    m_feedbackTitle = addLabel(addCell(FeedbackTitleRow, kTitleRowHeight), true);
    m_faqLabel = addLabel(addCell(FaqRow, kRowHeight), false);
    m_leaveFeedBackTitle = addLabel(addCell(LeaveFeedbackRow, kRowHeight), false);
    QWidget *follow = addCell(FollowRow, kFollowRowHeight);
    m_followLabel = addLabel(follow, false);
    m_facebookButton = new QPushButton(QStringLiteral("Facebook"), follow);
    m_facebookButton->setObjectName(QStringLiteral("facebookButton"));
    m_twitterButton = new QPushButton(QStringLiteral("Twitter"), follow);
    m_twitterButton->setObjectName(QStringLiteral("twitterButton"));
    // The buttons take no focus, so keyboard focus stays with the table.
    for (QPushButton *button : {m_facebookButton, m_twitterButton}) {
        button->setFocusPolicy(Qt::NoFocus);
        follow->layout()->addWidget(button);
    }
    connect(m_facebookButton, &QPushButton::clicked, this,
            &AboutViewController::clickFollowOnFacebook);
    connect(m_twitterButton, &QPushButton::clicked, this,
            &AboutViewController::clickFollowOnTwitter);
    // Only the rows that canSelectRow accepts show a pointing hand, matching the taps that act.
    for (int row = 0; row < RowCount; ++row) {
        if (canSelectRow(row))
            m_cells[row]->setCursor(Qt::PointingHandCursor);
    }
    setView(root);
}

void AboutViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The short version string replaces the %@ placeholder in the localized text; with version 2.3
    // and a text "Version %@" the label reads "Version 2.3".
    const QString version =
        platform::Bundle::main()
            .objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString"))
            .toString();
    m_versionLabel->setText(
        platform::Bundle::localized("screen_about_version").replace(QStringLiteral("%@"), version));
    m_settingsLabel->setText(platform::Bundle::localized("screen_settings_network_title"));
    m_feedbackTitle->setText(platform::Bundle::localized("screen_settings_feedback_title"));
    m_faqLabel->setText(platform::Bundle::localized("screen_about_FAQ"));
    m_leaveFeedBackTitle->setText(platform::Bundle::localized("screen_settings_leave_feedback"));
    m_followLabel->setText(platform::Bundle::localized("screen_settings_follow_title"));
    setTitle(platform::Bundle::localized("screen_settings_title"));
    // Escape acts like the back button.
    new platform::EscapeShortcut(view(), [this] { backBtnPressed(); });
    // The table is attached only after loadView has built every cell and the texts are filled, so
    // reloadData finds all eight rows ready.
    m_table->setDataSource(this);
    m_table->setTableDelegate(this);
    m_table->reloadData();
}

void AboutViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    navigationItem()->setTitle(platform::Bundle::localized("screen_settings_title"));
    kelvoAppDelegate *delegate = appDelegate();
    // Without an application delegate the plain back icon is used.
    const bool premium = delegate && delegate->isPlatinumGroup();
    auto back = std::make_shared<platform::BarButtonItem>(
        platform::Image::named(premium ? QStringLiteral("ic_back_deluxe.png")
                                       : QStringLiteral("ic_back.png"))
            .pixmap());
    connect(back.get(), &platform::BarButtonItem::triggered, this,
            &AboutViewController::backBtnPressed);
    navigationItem()->setLeftBarButtonItem(back);
    // Refreshing on every appearance shows a level changed on the quality screen once this screen
    // returns.
    updateTitles();
}

void AboutViewController::viewDidAppear(bool animated) {
    setScreenName(analyticsName);
    BaseViewController::viewDidAppear(animated);
}

void AboutViewController::updateTitles() {
    // The network rows are titled with the settings keys themselves, the same keys the profiles
    // are looked up by.
    m_edgeTitleLabel->setText(kelvoAppDelegate::edgeSettingsKey);
    m_wifiTitleLabel->setText(kelvoAppDelegate::wifiSettingsKey);
    kelvoAppDelegate *delegate = appDelegate();
    // No delegate gives an empty map, and a key with no profile gives an empty level, so the value
    // labels go blank rather than failing.
    const kelvoAppDelegate::SettingsMap settings =
        delegate ? delegate->settings() : kelvoAppDelegate::SettingsMap();
    const auto level = [&settings](const QString &key) {
        const std::shared_ptr<const TWSettings> profile = settings.value(key);
        return profile ? profile->getType() : QString();
    };
    m_edgeValueLabel->setText(level(kelvoAppDelegate::edgeSettingsKey));
    m_wifiValueLabel->setText(level(kelvoAppDelegate::wifiSettingsKey));
}

void AboutViewController::backBtnPressed() {
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // On the tablet the screen sits in its own navigation controller shown as a sheet, so leaving
    // dismisses it; on the phone it was pushed, so leaving pops it.
    if (platform::Device::isPad())
        navigation->dismissViewController(true);
    else
        navigation->popViewController(true);
}

bool AboutViewController::canSelectRow(int row) {
    return row == EdgeRow || row == WifiRow || row == FaqRow || row == LeaveFeedbackRow;
}

void AboutViewController::didSelectRow(int row) {
    // Version, title and follow rows return at once.
    if (!canSelectRow(row))
        return;
    platform::NavigationController *navigation = navigationController();
    switch (row) {
    case EdgeRow:
    case WifiRow: {
        if (!navigation)
            return;
        // A new quality screen each time, keyed to the tapped row's network; without a navigation
        // controller nothing opens.
        auto quality = std::make_shared<ChangeSettingsViewController>();
        quality->setSettingsKey(row == EdgeRow ? kelvoAppDelegate::edgeSettingsKey
                                               : kelvoAppDelegate::wifiSettingsKey);
        navigation->pushViewController(quality, true);
        return;
    }
    case FaqRow:
        if (navigation)
            navigation->pushViewController(std::make_shared<FAQViewController>(), true);
        return;
    case LeaveFeedbackRow:
        openFeedbackMail();
        return;
    default:
        return;
    }
}

void AboutViewController::openFeedbackMail() {
    platform::NavigationController *navigation = navigationController();
    // Nothing happens when there is no navigation controller or the device cannot send mail, and
    // the tap gives no sign of it.
    if (!navigation || !platform::MailComposeViewController::canSendMail())
        return;
    auto composer = std::make_shared<platform::MailComposeViewController>();
    composer->setMailComposeDelegate(this);
    composer->setSubject(platform::Bundle::localized("screen_settings_feedback_message_title"));
    composer->setToRecipients({supportAddress});
    composer->setModalPresentationStyle(
        platform::ViewController::ModalPresentationStyle::FormSheet);
    navigation->presentViewController(composer, true);
}

void AboutViewController::mailComposeControllerDidFinish(
    platform::MailComposeViewController *controller, int, const QString &) {
    // Whatever the result, the delegate is cleared before dismissing, so the composer no longer
    // calls back here.
    controller->setMailComposeDelegate(nullptr);
    controller->dismissViewController(true);
}

void AboutViewController::openFollowAddress(const QUrl &appUrl, const QUrl &webUrl) {
    platform::Application &application = platform::Application::shared();
    // When neither address can be opened the tap does nothing.
    if (application.canOpenURL(appUrl))
        application.openURL(appUrl);
    else if (application.canOpenURL(webUrl))
        application.openURL(webUrl);
}

void AboutViewController::clickFollowOnTwitter() {
    openFollowAddress(twitterAppUrl, twitterWebUrl);
}

void AboutViewController::clickFollowOnFacebook() {
    openFollowAddress(facebookAppUrl, facebookWebUrl);
}

int AboutViewController::numberOfRows(platform::TableView *) {
    return int(m_cells.size());
}

QWidget *AboutViewController::cellForRow(platform::TableView *, int row) {
    // A row outside the list gives a null cell here and a height of 0 below.
    return m_cells.value(row);
}

int AboutViewController::heightForRow(platform::TableView *, int row) {
    return m_heights.value(row);
}

void AboutViewController::didSelectRow(platform::TableView *tableView, int row) {
    tableView->deselectRow(row, true);
    // The row-number overload checks canSelectRow again, so taps on inert rows only lose their
    // selection.
    didSelectRow(row);
}
