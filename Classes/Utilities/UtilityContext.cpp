/*
 * Finds the context by casting the running application's delegate to UtilityContext.
 */
#include "UtilityContext.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/ApplicationDelegate.h"

UtilityContext *UtilityContext::current() {
    return dynamic_cast<UtilityContext *>(platform::Application::shared().delegate());
}
