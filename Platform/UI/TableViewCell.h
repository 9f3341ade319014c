#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace platform {

// A table row in the default style: an optional image at the left and a text label beside
// it in the content view, an accessory at the right (a control of the row's own, or a
// disclosure chevron), over a background view that fills the row. layoutSubviews() places
// them on every resize; subclasses move them after the standard layout. The table view marks
// the selected row; a kind of row restyles itself in selectionChanged(). Main thread.
class TableViewCell : public QWidget {
    Q_OBJECT

public:
    enum class AccessoryType { None, DisclosureIndicator };

    // Between the row's edges and its parts.
    static constexpr int margin = 15;

    explicit TableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }

    // Holds the image, the label and whatever the owner adds; it spans the row up to the
    // accessory.
    QWidget *contentView() const { return m_contentView; }
    // Hidden while it holds no image.
    QLabel *imageView() const { return m_imageView; }
    void setImage(const QPixmap &image);
    QLabel *textLabel() const { return m_textLabel; }

    // A control of the row's own, taken over; it replaces the chevron. Null removes it.
    QWidget *accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget *view);
    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);

    // Fills the row under everything else; taken over, the one before is deleted.
    QWidget *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget *view);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    virtual void selectionChanged();
    // The standard layout: the accessory at the right edge, centred; the content view up to
    // it; the image at the left margin, centred, at its own size; the label beside it to the
    // content's right margin, the row's full height.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent *event) override;

private:
    // The accessory shown: the control, else the chevron for its type, else null.
    QWidget *shownAccessory() const;

    QString m_reuseIdentifier;
    QPointer<QWidget> m_backgroundView;
    QWidget *m_contentView;
    QLabel *m_imageView;
    QLabel *m_textLabel;
    QPointer<QWidget> m_accessoryView;
    QLabel *m_chevron;
    AccessoryType m_accessoryType = AccessoryType::None;
    bool m_selected = false;
};

} // namespace platform
