#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Holds a presented screen's view over the whole of a window: full screen, or on the tablet
// as a form sheet, a centred panel over a dimmed window. Follows the window's size.
class PresentationContainer : public QWidget {
    Q_OBJECT

public:
    PresentationContainer(QWidget *host, bool formSheet);

    // Takes the view in and lays it out.
    void setContent(QWidget *content);
    // Where the content goes, in this widget's coordinates.
    QRect contentFrame() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_formSheet;
    QPointer<QWidget> m_content;
};

} // namespace platform
