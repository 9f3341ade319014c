/*
 * Drives the application in tests from launch to a result screen. start writes the service's
 * settings file, merges any extra keys into it, launches the program with the home folder and that
 * file, waits for its window and takes the delegate. Every other method reads the delegate, so
 * start must have succeeded first. The navigation helpers open a template's crop screen through
 * its first sample, start processing and wait for each screen by polling the top of the navigation
 * stack. The destructor dismisses visible alerts and closes the window.
 */
#include "ApplicationRoad.h"

#include "EventLogFixture.h"
#include "Finger.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/NavigationItem.h"
#include "Platform/UI/Window.h"
#include "Result/CropViewController.h"
#include "Result/ProcessViewController.h"
#include "Result/ResultViewController.h"
#include "Selection/TemplateViewController.h"
#include "Shell/kelvoAppDelegate.h"
#include "TemplateScreenOpener.h"

#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QtTest>

// Each visible alert is dismissed with its first button before the window closes, so no alert
// outlives the test.
ApplicationRoad::~ApplicationRoad() {
    for (platform::AlertView *alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0);
    if (program.window())
        program.window()->close();
}

bool ApplicationRoad::start(const QJsonObject &extraSettings) {
    QString error;
    const QString settings = m_env.scratchPath(QStringLiteral("ServiceSettings.json"));
    if (!m_env.service().writeSettingsFile(settings, &error))
        return false;
    // The written file is read back as a JSON object and each extra key is inserted into it, so a
    // key already present takes the extra value and a new key is added. The whole object is then
    // written back over the file.
    if (!extraSettings.isEmpty()) {
        QFile file(settings);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QJsonObject values = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        for (auto it = extraSettings.begin(); it != extraSettings.end(); ++it)
            values.insert(it.key(), it.value());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(QJsonDocument(values).toJson()) < 0)
            return false;
        file.close();
    }
    if (!program.start({QStringLiteral("kelvo"), QStringLiteral("--home"),
                        platform::HomeRoot::path(), QStringLiteral("--settings"), settings},
                       &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    // The delegate is taken only after the window is exposed, so the navigation helpers below see
    // a running program.
    if (!QTest::qWaitForWindowExposed(program.window()))
        return false;
    delegate = program.delegate();
    delegate->wifiReach()->setSimulatedStatus(2);
    return true;
}

platform::NavigationController *ApplicationRoad::navigation() const {
    return delegate->navigationController();
}

platform::ViewController *ApplicationRoad::top() const {
    return navigation()->topViewController();
}

// Returns null when the template screen does not open or its first sample button does not become
// visible within qWaitFor's default time. The tap at (10, 10) lands inside the button.
CropViewController *ApplicationRoad::openCrop(const QString &title) {
    TemplateViewController *photoScreen = TemplateScreenOpener::open(*delegate, title);
    if (!photoScreen)
        return nullptr;
    QPushButton *sample = photoScreen->sampleButton(TemplateViewController::kFirstSampleTag);
    if (!QTest::qWaitFor([&] { return sample->isVisible(); }))
        return nullptr;
    Finger(sample).tap(QPoint(10, 10));
    CropViewController *crop = nullptr;
    // The wait's result is dropped because crop holds what the last poll saw, so a timeout leaves
    // it null.
    static_cast<void>(
        QTest::qWaitFor([&] { return (crop = qobject_cast<CropViewController *>(top())); }));
    return crop;
}

// crop must not be null. Its right bar button starts the processing, after which the top screen is
// polled until it is a ProcessViewController.
ProcessViewController *ApplicationRoad::process(CropViewController *crop) {
    crop->navigationItem()->rightBarButtonItem()->trigger();
    ProcessViewController *screen = nullptr;
    static_cast<void>(
        QTest::qWaitFor([&] { return (screen = qobject_cast<ProcessViewController *>(top())); }));
    return screen;
}

ProcessViewController *ApplicationRoad::openProcessing(const QString &title) {
    CropViewController *crop = openCrop(title);
    return crop ? process(crop) : nullptr;
}

// Polls the top screen for up to timeoutMs and returns null when no result screen arrives in that
// time.
ResultViewController *ApplicationRoad::waitForResult(int timeoutMs) {
    ResultViewController *result = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] { return (result = qobject_cast<ResultViewController *>(top())); }, timeoutMs));
    return result;
}

// Gives the class name of each screen on the navigation stack, so a test can compare the open
// screens by name.
QStringList ApplicationRoad::stackNames() const {
    QStringList names;
    for (const auto &screen : navigation()->viewControllers())
        names.append(QString::fromLatin1(screen->metaObject()->className()));
    return names;
}
