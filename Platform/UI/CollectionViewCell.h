#pragma once

#include "CollectionReusableView.h"

namespace platform {

// One item of a collection view. Its contents go into contentView(), which always fills the
// cell. The collection view sets it highlighted while a press rests on it and selected with
// its item. Presses go through to the collection view, which turns them into taps or drags.
class CollectionViewCell : public CollectionReusableView {
    Q_OBJECT

public:
    explicit CollectionViewCell(QWidget *parent = nullptr);
    ~CollectionViewCell() override;

    QWidget *contentView() const { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_contentView;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace platform
