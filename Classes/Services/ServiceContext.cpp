#include "ServiceContext.h"

#include "UI/Application.h"
#include "UI/ApplicationDelegate.h"

const ServiceContext *ServiceContext::current() {
    return dynamic_cast<const ServiceContext *>(platform::Application::shared().delegate());
}
