#include "Catalogue/ArchiveClasses.h"
#include "Core/Bundle.h"
#include "Core/HomeRoot.h"
#include "Core/ServiceSettings.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/Application.h"

#include <QApplication>
#include <QMainWindow>
#include <QTextStream>

namespace {

int failStart(const QString &message) {
    QTextStream(stderr) << "kelvo: " << message << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    QString error;
    if (!platform::HomeRoot::configure(arguments, &error))
        return failStart(error);
    if (!platform::ServiceSettings::configure(arguments, &error))
        return failStart(error);
    ArchiveClasses::registerAll();

    kelvoAppDelegate delegate(platform::Bundle::main());
    platform::Application::shared().setDelegate(&delegate);
    delegate.checkVersion();
    delegate.startReachability();
    delegate.arrGroups();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvo"));
    window.show();
    return app.exec();
}
