#pragma once

#include "Platform/UI/CollectionView.h"
#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegateFlowLayout.h"
#include "Platform/UI/ScrollView.h"
#include "Shell/BaseViewController.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>

#include <future>
#include <memory>

class Group;
class Template;

namespace platform {
class BarButtonItem;
} // namespace platform

// The phone's home screen: a strip of page titles over a horizontal pager of four pages, the
// templates of the second, third and first catalogue groups (tags 100, 101, 103) and the
// tiles of the other groups (tag 102, where it starts). The strip slides away while a page
// scrolls down and comes back on the way up. Taps on tiles pick the current group and
// template and ask for the next screen through screenRequested().
class RootViewController : public BaseViewController,
                           public platform::CollectionViewDataSource,
                           public platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT

public:
    static const QString analyticsName;
    static constexpr int kFirstTableTag = 100;
    static constexpr int kInstagramTableTag = 100;
    static constexpr int kHalloweenTableTag = 101;
    static constexpr int kCategoryTableTag = 102;
    static constexpr int kFeaturedTableTag = 103;
    static constexpr int kTableCount = 4;
    static constexpr int titleStripHeight = 30;
    static constexpr double titleAnimationSeconds = 0.3;
    // The mode given with a screen request that sets none.
    static constexpr qint64 kNoQuilleryType = 0;

    RootViewController();
    ~RootViewController() override;

    // Both made with the view; null before it loads.
    platform::ScrollView *titleScrollView() const { return m_titleScrollView; }
    platform::ScrollView *tablesScrollView() const { return m_tablesScrollView; }
    // The page of that tag; null before the screen first appears or for another tag.
    platform::CollectionView *tableForTag(int tag) const;
    // The title button of that page in the strip; null like above.
    QAbstractButton *titleButtonForTag(int tag) const;
    int currentTable() const { return m_currentTable; }
    qint64 currentScroll() const { return m_currentScroll; }
    std::shared_ptr<platform::BarButtonItem> btnInfo() const { return m_btnInfo; }
    std::shared_ptr<platform::BarButtonItem> btnMessenger() const { return m_btnMessenger; }
    // The catalogue groups from the fourth on, read when the view loads.
    QList<std::shared_ptr<Group>> categoryGroups() const { return m_categoryGroups; }

    // The pages.
    int numberOfItemsInSection(platform::CollectionView *collectionView, int section) override;
    platform::CollectionViewCell *
    cellForItemAtIndexPath(platform::CollectionView *collectionView,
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
    // The pager tracks the current page; a page moves the title strip.
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

    // A title of the strip was tapped: its page scrolls into view.
    void selectTabAction(int tag);
    // Asks for the about screen; the left button goes once a screen covers this one.
    void clickInfo();
    // Opens the Messenger app when it can be opened.
    void openMessenger();
    // The left bar button: Messenger while the application was opened from it, else info.
    void showInfoBtn();
    // The current group's template grid; the no-internet alert instead without network.
    void pushSelectTemplateController();
    // The photo screen of the current template, after writing the per-run options.
    void pushTemplateController();

signals:
    // The screen to open next, by its interface file: pushed onto this screen's navigation
    // controller, animated, or presented modally from it when `modal`. `quilleryType` is the
    // mode to give the new screen, kNoQuilleryType when it keeps its own.
    void screenRequested(const QString &interfaceFile, qint64 quilleryType, bool modal);

protected:
    // The strip across the top and the pager filling the view.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Builds the four pages in the pager, and the strip's titles; once per screen.
    void loadTables();
    void loadTitles();
    // The pager's content and pages follow its size.
    void resizeTables();
    // Marks the current page's title and centres it in the strip.
    void updateTableTitle();
    // Shows the current page at once.
    void updateTabView();

private:
    // The strip across the top and the pager filling the view.
    void layoutViews();
    // -1 for a view that is not one of the pages.
    int tagOfTable(const platform::ScrollView *scrollView) const;
    // The catalogue group a template page shows; null when the catalogue lacks it.
    std::shared_ptr<Group> groupForTable(int tag);
    std::shared_ptr<Template> templateAt(int tag, int row);
    void pagerDidScroll();
    void tableDidScroll(platform::ScrollView *table);
    // The strip's whole frame across the view's top, or just above the view.
    QRect titleStripFrame(bool shown) const;
    // Slides the strip to y 0 (shown) or above the view (hidden) over the animation time.
    void moveTitleStrip(bool shown);
    void templateSelected(int tag, int row);
    void groupSelected(platform::CollectionView *table, int row);

    // Children of the view, which lives as long as this screen.
    platform::ScrollView *m_titleScrollView = nullptr;
    platform::ScrollView *m_tablesScrollView = nullptr;
    QList<platform::CollectionView *> m_tables;
    QList<QAbstractButton *> m_titleButtons;
    bool m_tablesLoaded = false;
    int m_currentTable = kCategoryTableTag;
    qint64 m_currentScroll = 0;
    // Where the strip's last move ends: the strip counts as there while it slides.
    int m_titleTargetY = 0;
    QPointer<QAbstractAnimation> m_titleRun;
    std::shared_ptr<platform::BarButtonItem> m_btnInfo;
    std::shared_ptr<platform::BarButtonItem> m_btnMessenger;
    QList<std::shared_ptr<Group>> m_categoryGroups;
    // The first frame's bundle images, decoding while the launch goes on.
    std::future<void> m_imagesPreload;
};
