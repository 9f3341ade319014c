/*
 * Finds the running application's context through its delegate, else null.
 */
#include "ServiceContext.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/ApplicationDelegate.h"

const ServiceContext *ServiceContext::current() {
    return dynamic_cast<const ServiceContext *>(platform::Application::shared().delegate());
}
