#pragma once

#include <QWidget>

#include <memory>

namespace platform {

class ViewController;

// The application's window: the size of the device's screen (by idiom and orientation),
// filled by its root screen. The root screen appears when the window is shown and
// disappears when it is hidden; minimizing it sends the application to the background.
// Ctrl+R turns a tablet between portrait and landscape. A double click on a button is one
// click, and one whose first click opened or closed something does no more (DoubleClickFilter).
class Window : public QWidget {
    Q_OBJECT

public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const { return m_root.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    // Takes the screen's size again (after a turn of the device).
    void fitScreen();

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();

    std::shared_ptr<ViewController> m_root;
};

} // namespace platform
