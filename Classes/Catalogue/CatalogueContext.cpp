#include "CatalogueContext.h"

#include "UI/Application.h"
#include "UI/ApplicationDelegate.h"

CatalogueContext *CatalogueContext::current() {
    return dynamic_cast<CatalogueContext *>(platform::Application::shared().delegate());
}
