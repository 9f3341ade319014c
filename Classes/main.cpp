#include "Core/TerminationSignals.h"
#include "Shell/ApplicationMain.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    ApplicationMain program;
    QString error;
    if (!program.start(QCoreApplication::arguments(), &error)) {
        QTextStream(stderr) << "kelvo: " << error << Qt::endl;
        return 1;
    }
    platform::TerminationSignals::install();
    return app.exec();
}
