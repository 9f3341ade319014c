#pragma once

#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Platform/UI/ViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include "Platform/Services/WebContentView.h"
#include "Platform/UI/TableView.h"

#include <QLabel>

// The image quality of one network kind ("EDGE+3G" or "WiFi"): three rows, low, mid and
// high, the current one checked, and a page that describes them (its links load in the same
// view). A tap on a level stores a new profile of that level for the network kind, saved at
// once. Main thread.
class ChangeSettingsViewController : public platform::ViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
    Q_OBJECT

public:
    enum Row { LowRow = 0, MidRow = 1, HighRow = 2, DescriptionRow = 3 };
    static constexpr int levelRowHeight = 44;
    static constexpr int descriptionRowHeight = 360;

    ChangeSettingsViewController();
    ~ChangeSettingsViewController() override;

    QString settingsKey() const { return m_settingsKey; }
    void setSettingsKey(const QString &key) { m_settingsKey = key; }

    // "Settings_<language>.html" for the whole preferred language upper-cased ("EN-GB"), when
    // the bundle has it, else "Settings_EN.html"; empty when neither is there.
    static QString pagePath(const QString &preferredLanguage);

    platform::TableView *tableView() const { return m_table; }
    platform::WebContentView *webView() const { return m_webView; }
    // The row's cell and the level rows' checkmarks and titles.
    QWidget *cellForRow(int row) const { return m_cells.value(row); }
    QLabel *checkmarkForRow(int row) const { return m_checkmarks.value(row); }
    QLabel *titleForRow(int row) const { return m_titles.value(row); }

    void backBtnPressed();
    // Stores the level of the row (0 low, 1 mid, 2 high) and moves the checkmark there.
    void didSelectRow(int row);

    int numberOfRows(platform::TableView *tableView) override;
    QWidget *cellForRow(platform::TableView *tableView, int row) override;
    int heightForRow(platform::TableView *tableView, int row) override;
    void didSelectRow(platform::TableView *tableView, int row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The current level of this network kind; -1 without a profile.
    int currentType() const;

    QString m_settingsKey;
    platform::TableView *m_table = nullptr;
    platform::WebContentView *m_webView = nullptr;
    QList<QWidget *> m_cells;
    QList<QLabel *> m_checkmarks;
    QList<QLabel *> m_titles;
};
