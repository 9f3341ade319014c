/*
 * Decides the help pages' navigations. Only a tapped link is intercepted: a valid http, https or
 * mailto address is handed to the system, and any other address is logged and dropped.
 */
#include "OutsideLinkPolicy.h"

#include "Platform/UI/Application.h"

#include <QtDebug>

bool OutsideLinkPolicy::opensOutside(const QUrl &url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

bool OutsideLinkPolicy::decide(const QUrl &url, platform::WebContentView::NavigationType type) {
    if (type != platform::WebContentView::NavigationType::LinkClicked)
        return true;
    if (opensOutside(url))
        platform::Application::shared().openURL(url);
    else
        qInfo("A link of scheme \"%s\" is not opened", qPrintable(url.scheme().left(32)));
    return false;
}
