#pragma once

#include "Platform/UI/CollectionViewDataSource.h"
#include "Platform/UI/CollectionViewDelegateFlowLayout.h"
#include "Shell/BaseViewController.h"

#include <QString>

namespace platform {
class CollectionView;
} // namespace platform

// The phone's grid of the current group's templates, the premium group's under its header.
// It always shows the shared state's current group, read when it is needed: whoever opens it
// makes the group current first. A tile makes its template current and asks for the photo
// screen that fits it.
class SelectTemplateViewController : public BaseViewController,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegateFlowLayout {
    Q_OBJECT

public:
    static const QString analyticsName;
    static constexpr qreal sectionInset = 9;
    static constexpr qreal tileSpacing = 8;
    // The mode of the single-photo screen for a template.
    static constexpr qint64 kTemplateType = -3;

    SelectTemplateViewController();
    ~SelectTemplateViewController() override;

    platform::CollectionView *collectionView() const { return m_collectionView; }

    // Writes the per-run options and asks for the current template's photo screen, then logs
    // the choice with the tiles on show.
    void pushTemplateViewController();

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
    // The photo screen to push, by its interface file, animated, with the mode to give it
    // (0 when it keeps its own).
    void screenRequested(const QString &interfaceFile, qint64 quilleryType);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    bool isPlatinumGroup();

    platform::CollectionView *m_collectionView = nullptr;
};
