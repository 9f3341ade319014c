#pragma once

#include "IndexPath.h"

#include <QRectF>
#include <QString>

namespace platform {

// Where a layout puts one element of a collection view: an item, or a supplementary view of
// some kind (a section header), by index path; its frame in content coordinates and its
// stacking order (higher z-indexes lie above).
class CollectionViewLayoutAttributes {
public:
    enum class Category { Cell, SupplementaryView };

    static CollectionViewLayoutAttributes forCell(const IndexPath &indexPath);
    static CollectionViewLayoutAttributes forSupplementaryView(const QString &kind,
                                                               const IndexPath &indexPath);

    Category representedElementCategory() const { return m_category; }
    // Empty for items.
    QString representedElementKind() const { return m_kind; }
    IndexPath indexPath() const { return m_indexPath; }

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    QSizeF size() const { return m_frame.size(); }
    int zIndex() const { return m_zIndex; }
    void setZIndex(int zIndex) { m_zIndex = zIndex; }

private:
    CollectionViewLayoutAttributes(Category category, const QString &kind,
                                   const IndexPath &indexPath);

    Category m_category;
    QString m_kind;
    IndexPath m_indexPath;
    QRectF m_frame;
    int m_zIndex = 0;
};

} // namespace platform
