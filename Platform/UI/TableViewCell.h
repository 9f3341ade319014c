#pragma once

#include <QWidget>

namespace platform {

// A table row that shows whether it is selected: the table view marks it. The row draws
// nothing itself; a kind of row paints or restyles itself in selectionChanged().
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    explicit TableViewCell(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    virtual void selectionChanged();

private:
    bool m_selected = false;
};

} // namespace platform
