#include "ApplicationDelegate.h"

#include "Application.h"

namespace platform {

ApplicationDelegate::ApplicationDelegate(QObject *parent) : QObject(parent) {}

// Worker threads reach the delegate through the application object: never leave them a
// dangling pointer.
ApplicationDelegate::~ApplicationDelegate() {
    Application::shared().forgetDelegate(this);
}

} // namespace platform
