#pragma once

#include <QString>
#include <QWidget>

namespace platform {

class CollectionView;

// A view a collection view shows for one element (an item or a section header) and takes
// back into its reuse pool when the element scrolls out, to hand it out again for another.
class CollectionReusableView : public QWidget {
    Q_OBJECT

public:
    explicit CollectionReusableView(QWidget *parent = nullptr);
    ~CollectionReusableView() override;

    // The identifier it was registered under; empty for a view made outside the pool.
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    // Runs when the view is handed out again: clear what the last element left on it.
    virtual void prepareForReuse();

private:
    friend class CollectionView;

    QString m_reuseIdentifier;
    // Empty for items, the element kind for supplementary views.
    QString m_elementKind;
};

} // namespace platform
