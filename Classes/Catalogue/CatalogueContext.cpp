/*
 * Finds the catalogue context by casting the application object's delegate; the answer is null
 * when the delegate is not one.
 */
#include "CatalogueContext.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/ApplicationDelegate.h"

CatalogueContext *CatalogueContext::current() {
    return dynamic_cast<CatalogueContext *>(platform::Application::shared().delegate());
}
