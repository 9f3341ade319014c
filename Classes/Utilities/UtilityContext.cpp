#include "UtilityContext.h"

#include "UI/Application.h"
#include "UI/ApplicationDelegate.h"

UtilityContext *UtilityContext::current() {
    return dynamic_cast<UtilityContext *>(platform::Application::shared().delegate());
}
