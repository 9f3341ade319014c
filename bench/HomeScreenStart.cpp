// The application started as its program does (ApplicationMain over a QApplication); prints
// the milliseconds from the given start time to the end of the first paint of its window
// that shows home-screen tiles.
//   kelvo-home-screen-start START_NS [the program's options: --home DIR --settings FILE ...]

#include "ApplicationMain.h"
#include "FirstPaint.h"
#include "Platform/UI/CollectionViewCell.h"
#include "Platform/UI/Window.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Long enough for a loaded machine; a screen with no tiles by then has failed.
constexpr int timeoutMs = 30000;

// A tile lies inside the window and is shown.
bool showsTiles(QWidget *window) {
    const QList<platform::CollectionViewCell *> cells =
        window->findChildren<platform::CollectionViewCell *>();
    return std::any_of(cells.begin(), cells.end(), [window](platform::CollectionViewCell *cell) {
        return cell->isVisible() &&
               QRect(cell->mapTo(window, QPoint(0, 0)), cell->size()).intersects(window->rect());
    });
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const qint64 startNs = FirstPaint::startFromArguments(arguments.mid(0, 2));
    if (startNs < 0) {
        std::fprintf(stderr, "usage: kelvo-home-screen-start START_NS [OPTIONS] (%s)\n",
                     FirstPaint::usage);
        return 2;
    }
    arguments.removeAt(1);
    ApplicationMain program;
    QString error;
    if (!program.start(arguments, &error)) {
        std::fprintf(stderr, "kelvo-home-screen-start: %s\n", qPrintable(error));
        return 1;
    }
    QWidget *window = program.window();
    FirstPaint probe(window, startNs, [window] { return showsTiles(window); });
    QTimer::singleShot(timeoutMs, &app, [] {
        std::fprintf(stderr, "kelvo-home-screen-start: the home screen showed no tiles\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}
