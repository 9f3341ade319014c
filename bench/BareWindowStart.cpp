// The start-up bench's baseline, a bare Qt program: a window of the phone screen's size with a
// line of text, so that it loads fonts as the home screen does; prints the milliseconds from
// the given start time to the end of its first paint.
//   kelvo-bare-window-start START_NS

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const qint64 startNs = FirstPaint::startFromArguments(app.arguments());
    if (startNs < 0) {
        std::fprintf(stderr, "usage: kelvo-bare-window-start START_NS (%s)\n", FirstPaint::usage);
        return 2;
    }
    // The application's window on a phone: 320 x 568 points.
    QWidget window;
    window.setFixedSize(320, 568);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Kelvo")), 0, Qt::AlignTop | Qt::AlignHCenter);
    FirstPaint probe(&window, startNs, [] { return true; });
    window.show();
    return app.exec();
}
