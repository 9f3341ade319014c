#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QPushButton;
class QScrollArea;

namespace platform {

// A message with buttons over the window. show() returns at once; a tap on a button closes
// the alert and then hands the button's index to the callback. The cancel button, when
// there is one, has index 0 and the others follow in order. Return presses the preferred
// button and Escape the cancel button, as on any desktop dialog. Once shown the alert owns
// itself and is deleted after it closes; one never shown belongs to its maker. The box always
// fits its window: texts too tall for it scroll inside it, above the buttons, and a very long
// text shows with its middle left out. Main thread.
class AlertView : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(int buttonIndex)>;

    static constexpr int panelWidth = 270;

    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle = {},
              const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The new button's index; buttons are fixed once the alert shows.
    int addButtonWithTitle(const QString &title);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_cancelIndex; }
    // The button Return presses: the first that is not the cancel button, else the cancel
    // button; -1 without buttons. Escape presses the cancel button.
    int preferredButtonIndex() const;
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // Over the application's key window, else the active window, else in a window of its own.
    void show();
    bool isVisible() const;
    // Closes the alert as a tap on that button would.
    void dismissWithClickedButtonIndex(int index);

    // The widgets on show; null while the alert does not show.
    QWidget *panel() const { return m_panel; }
    QPushButton *button(int index) const;
    QPushButton *buttonWithTitle(const QString &title) const;
    // Clicks the button on show (tests answer alerts with it); false when there is none.
    bool tapButton(int index);
    bool tapButton(const QString &title);

    // The alerts on show, the newest last.
    static QList<AlertView *> visibleAlerts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPanel(QWidget *parent);
    // Return and Escape on the alert's window; whether the key was taken.
    bool keyEvent(QObject *watched, QKeyEvent *event);
    void layoutOverlay();
    // Takes the alert off the screen; false when it was not on it.
    bool close();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    int m_tag = 0;
    Callback m_callback;
    bool m_shown = false;

    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_panel;
    QPointer<QScrollArea> m_texts;
    QList<QPointer<QPushButton>> m_buttons;
};

} // namespace platform
