#pragma once

#include <QObject>

namespace platform {

// Makes a double click the one click its first press and release already were. Qt hands a
// widget the second press of a double click as a double click: a button would take it as
// another press, so here it is no press at all on a button. Where the first click opened or
// closed something (an alert, a sheet, a popover, a link handed on; noteAction()), the second
// press and its release reach nothing at all, wherever they land: they would act on what the
// first click uncovered or opened. Installed once on the application by the first window;
// main thread.
class DoubleClickFilter : public QObject {
    Q_OBJECT

public:
    static void install();
    // The click under way (or a key) opened or closed something.
    static void noteAction();
    // The click under way is a double click whose first press has acted already: what its
    // second press leads to late (a page's second link navigation) is to be dropped.
    static bool repeatsAnAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    bool m_acted = false;
    // What the click before the last press had done: a double click's second press reaches
    // the window as a press before it comes as a double click.
    bool m_actedBefore = false;
    bool m_secondPress = false;
    // The second press was swallowed: so are its moves and its release.
    bool m_swallowing = false;
};

} // namespace platform
