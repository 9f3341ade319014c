#pragma once

#include <QWidget>

#include <functional>

namespace platform {

// One item of a PhotoEditStrip: a tool or an action (picture over a caption), a text chip, a
// colour swatch, or a picture tile. It draws itself and leaves taps to its strip.
class PhotoEditStripItem : public QWidget {
    Q_OBJECT

public:
    enum class Style { Tool, Chip, Swatch, Picture };
    using Picture = std::function<void(QPainter &, const QRectF &)>;

    PhotoEditStripItem(Style style, const QString &key, const QString &title, Picture picture,
                       QWidget *parent = nullptr);

    QString key() const { return m_key; }
    QString title() const { return m_title; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QString m_key;
    QString m_title;
    Picture m_picture;
    bool m_selected = false;
};

} // namespace platform
