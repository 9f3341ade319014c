#pragma once

#include "Platform/Services/MailComposeViewControllerDelegate.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "Platform/UI/TableView.h"

#include <QLabel>
#include <QPushButton>

// The settings-and-about screen of the home screens' info button: the version, the image
// quality of each network kind (a tap opens its quality screen), the FAQ, a feedback mail and
// the follow buttons. Pushed on the phone; in a navigation controller of its own, presented
// as a form sheet, on the tablet. Main thread.
class AboutViewController : public BaseViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public platform::MailComposeViewControllerDelegate {
    Q_OBJECT

public:
    enum Row {
        VersionRow = 0,
        NetworkTitleRow,
        EdgeRow,
        WifiRow,
        FeedbackTitleRow,
        FaqRow,
        LeaveFeedbackRow,
        FollowRow,
        RowCount
    };
    static const QString analyticsName;
    static const QString supportAddress;
    static const QUrl twitterAppUrl;
    static const QUrl twitterWebUrl;
    static const QUrl facebookAppUrl;
    static const QUrl facebookWebUrl;

    AboutViewController();
    ~AboutViewController() override;

    platform::TableView *tableView() const { return m_table; }
    QWidget *cell(Row row) const { return m_cells.value(row); }
    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *edgeValueLabel() const { return m_edgeValueLabel; }
    QLabel *wifiValueLabel() const { return m_wifiValueLabel; }
    QPushButton *facebookButton() const { return m_facebookButton; }
    QPushButton *twitterButton() const { return m_twitterButton; }

    // Only the Cellular, Wi-Fi, FAQ and Leave feedback rows act.
    static bool canSelectRow(int row);
    void didSelectRow(int row);
    void backBtnPressed();
    // The network rows' titles and their profiles' levels.
    void updateTitles();
    void clickFollowOnTwitter();
    void clickFollowOnFacebook();

    int numberOfRows(platform::TableView *tableView) override;
    QWidget *cellForRow(platform::TableView *tableView, int row) override;
    int heightForRow(platform::TableView *tableView, int row) override;
    // A tap on a row: the selection goes, then the row acts.
    void didSelectRow(platform::TableView *tableView, int row) override;

    void mailComposeControllerDidFinish(platform::MailComposeViewController *controller, int result,
                                        const QString &error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    QWidget *addCell(Row row, int height);
    QLabel *addLabel(QWidget *cell, bool title);
    void openFeedbackMail();
    // The application's address when it can be opened, else the web address when that can.
    static void openFollowAddress(const QUrl &appUrl, const QUrl &webUrl);

    platform::TableView *m_table = nullptr;
    QList<QWidget *> m_cells;
    QList<int> m_heights;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_settingsLabel = nullptr;
    QLabel *m_edgeTitleLabel = nullptr;
    QLabel *m_edgeValueLabel = nullptr;
    QLabel *m_wifiTitleLabel = nullptr;
    QLabel *m_wifiValueLabel = nullptr;
    QLabel *m_feedbackTitle = nullptr;
    QLabel *m_faqLabel = nullptr;
    QLabel *m_leaveFeedBackTitle = nullptr;
    QLabel *m_followLabel = nullptr;
    QPushButton *m_facebookButton = nullptr;
    QPushButton *m_twitterButton = nullptr;
};
