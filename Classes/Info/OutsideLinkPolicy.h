#pragma once

#include "Platform/Services/WebContentView.h"

#include <QUrl>

// What the bundle's help pages do with a navigation: a link the user taps never loads in
// the page; it is opened outside the application when it is a web (http, https) or mail
// (mailto) address, and dropped otherwise. Every other navigation (the page's own load,
// back and forward, reload) loads in the view.
class OutsideLinkPolicy {
public:
    OutsideLinkPolicy() = delete;

    static bool opensOutside(const QUrl &url);
    // The policy for a WebContentView: answers whether the view loads the navigation.
    static bool decide(const QUrl &url, platform::WebContentView::NavigationType type);
};
