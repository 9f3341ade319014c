#pragma once

#include <QObject>

namespace platform {

// Makes a double click on any button of the application the one click its first press and
// release already were. Qt hands a widget the second press of a double click as a double
// click, which a button takes as another press, so the release clicked it a second time.
// Installed once on the application by the first window; main thread.
class ButtonDoubleClickFilter : public QObject {
    Q_OBJECT

public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace platform
