#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// A button of a navigation bar: a title or an image that the bar shows as a button and that
// emits triggered() when tapped, or a widget of the screen's own (custom view) that the bar
// only places. The item owns its custom view.
class BarButtonItem : public QObject {
    Q_OBJECT

public:
    explicit BarButtonItem(const QString &title = {});
    explicit BarButtonItem(const QPixmap &image);
    explicit BarButtonItem(QWidget *customView);
    ~BarButtonItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    QWidget *customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // A hidden item keeps its place among the bar's items but shows nothing.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    // What a tap on the bar's button does.
    void trigger();

signals:
    void triggered();
    // The bar shows the item anew.
    void changed();

private:
    QString m_title;
    QPixmap m_image;
    QPointer<QWidget> m_customView;
    bool m_enabled = true;
    bool m_hidden = false;
};

} // namespace platform
