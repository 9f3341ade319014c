#pragma once

#include "ApplicationMain.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

class CropViewController;
class EventLogFixture;
class ProcessViewController;
class ResultViewController;
class kelvoAppDelegate;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// The application as its program starts it, on the fixture's kelvo-service, driven from a
// template's tile through its photo screen and the crop screen to the processing screen and
// the result.
class ApplicationRoad {
public:
    static constexpr int roadTimeoutMs = 30000;

    explicit ApplicationRoad(EventLogFixture &env) : m_env(env) {}
    ~ApplicationRoad();
    ApplicationRoad(const ApplicationRoad &) = delete;
    ApplicationRoad &operator=(const ApplicationRoad &) = delete;

    // Extra settings go into the settings file the program is started with.
    bool start(const QJsonObject &extraSettings = {});

    platform::NavigationController *navigation() const;
    platform::ViewController *top() const;

    // The template's photo screen, its first sample picked, up to the crop screen.
    CropViewController *openCrop(const QString &title);
    // The crop screen's process button; the processing screen once it is on top.
    ProcessViewController *process(CropViewController *crop);
    ProcessViewController *openProcessing(const QString &title);
    ResultViewController *waitForResult(int timeoutMs = roadTimeoutMs);

    // The class names of the stack, bottom first.
    QStringList stackNames() const;

    ApplicationMain program;
    kelvoAppDelegate *delegate = nullptr;

private:
    EventLogFixture &m_env;
};
