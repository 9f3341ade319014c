#pragma once

#include "PhotoEditStripItem.h"
#include "Platform/UI/ScrollView.h"

#include <QList>
#include <QPointer>

namespace platform {

// A row of items that scrolls sideways when they do not fit and is centred when they do: the
// editor's tool strip and the panels' choices, actions and colours. A tap on an item reports
// its key; a drag scrolls.
class PhotoEditStrip : public ScrollView {
    Q_OBJECT

public:
    explicit PhotoEditStrip(PhotoEditStripItem::Style style, QWidget *parent = nullptr);

    PhotoEditStripItem *addItem(const QString &key, const QString &title,
                                PhotoEditStripItem::Picture picture = {});
    QList<PhotoEditStripItem *> items() const;
    PhotoEditStripItem *item(const QString &key) const;
    // Marks the item of that key as chosen (none for a key no item has).
    void setSelectedKey(const QString &key);

    QSize sizeHint() const override;

signals:
    void itemTapped(const QString &key);

protected:
    void layoutSubviews() override;
    void tapped(const QPointF &contentPoint) override;

private:
    int spacing() const;

    PhotoEditStripItem::Style m_style;
    QList<QPointer<PhotoEditStripItem>> m_items;
};

} // namespace platform
