#pragma once

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegateFlowLayout.h"
#include "Platform/UI/TableViewDataSource.h"
#include "Platform/UI/TableViewDelegate.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class Group;
class GroupTableViewCell;
class QAbstractButton;

namespace platform {
class BarButtonItem;
class TableView;
} // namespace platform

// The tablet's home screen: every catalogue group in a table at the left, the current group's
// templates in a grid at the right. A tap on an ordinary group makes it current and shows its
// templates; the photo editor's groups and the templates open the tablet photo screen, the
// promotion row the other application's promotion. The left bar button is the info button,
// or the Messenger button while the application counts as opened from Messenger.
class IpadRootViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::CollectionViewDataSource,
                               public platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT

public:
    static const QString analyticsName;
    // The user default holding the table row of the last ordinary group chosen here.
    static const QString currentGroupKey;
    static constexpr int rowHeight = 64;
    static constexpr int tableWidth = 276;
    static constexpr int headerHeight = 50;
    static constexpr int premiumHeaderHeight = 129;

    IpadRootViewController();
    ~IpadRootViewController() override;

    platform::TableView *groupsTableView() const { return m_groupsTableView; }
    platform::CollectionView *templateCollectionView() const { return m_templateCollectionView; }
    std::shared_ptr<platform::BarButtonItem> infoBtn() const { return m_infoBtn; }
    std::shared_ptr<platform::BarButtonItem> messengerBtn() const { return m_messengerBtn; }

    // Pushes the tablet photo screen in the photo editor's mode of that group id.
    void presentQuilleryWithType(qint64 type);
    void showInfoBtn();
    void showMessengerBtn();
    // Asks for the about screen as a form sheet.
    void infoBtnPressed();
    void openMessenger();
    void updateNavigationBarAppearance() override;

    // The group table.
    int numberOfRows(platform::TableView *tableView) override;
    QWidget *cellForRow(platform::TableView *tableView, int row) override;
    int heightForRow(platform::TableView *tableView, int row) override;
    void didSelectRow(platform::TableView *tableView, int row) override;

    // The template grid.
    int numberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *
    cellForItemAtIndexPath(platform::CollectionView *collectionView,
                           const platform::IndexPath &indexPath) override;
    platform::CollectionReusableView *
    viewForSupplementaryElementOfKind(platform::CollectionView *collectionView, const QString &kind,
                                      const platform::IndexPath &indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView *collectionView,
                                  const platform::IndexPath &indexPath) override;
    QSizeF sizeForItemAtIndexPath(platform::CollectionView *collectionView,
                                  platform::CollectionViewFlowLayout *layout,
                                  const platform::IndexPath &indexPath) override;
    QMarginsF insetForSectionAtIndex(platform::CollectionView *collectionView,
                                     platform::CollectionViewFlowLayout *layout,
                                     int section) override;
    qreal minimumLineSpacingForSectionAtIndex(platform::CollectionView *collectionView,
                                              platform::CollectionViewFlowLayout *layout,
                                              int section) override;
    qreal minimumInteritemSpacingForSectionAtIndex(platform::CollectionView *collectionView,
                                                   platform::CollectionViewFlowLayout *layout,
                                                   int section) override;
    QSizeF referenceSizeForHeaderInSection(platform::CollectionView *collectionView,
                                           platform::CollectionViewFlowLayout *layout,
                                           int section) override;

signals:
    // The screen to open next, by its interface file: pushed, animated, or presented from the
    // navigation controller as a form sheet when `formSheet`. `quilleryType` is the photo
    // screen's mode.
    void screenRequested(const QString &interfaceFile, qint64 quilleryType, bool formSheet);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(platform::Application::Orientation from) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<std::shared_ptr<Group>> groups();
    // The current group's row in the list; 0 without one.
    int currentGroupRow();
    void restoreCurrentGroup();
    // A custom bar button of the image at its own size calling `action`.
    std::shared_ptr<platform::BarButtonItem> barButton(const QString &imageName,
                                                       void (IpadRootViewController::*action)());
    void setTitleImage();
    void layoutViews();

    platform::TableView *m_groupsTableView = nullptr;
    platform::CollectionView *m_templateCollectionView = nullptr;
    std::shared_ptr<platform::BarButtonItem> m_infoBtn;
    std::shared_ptr<platform::BarButtonItem> m_messengerBtn;
    // One row per group, kept for the screen's life.
    QList<GroupTableViewCell *> m_rows;
};
