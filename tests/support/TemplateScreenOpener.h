#pragma once

#include <QString>

class TemplateViewController;
class kelvoAppDelegate;

// A template of the running application's catalogue opened from its home screen, as a tap
// on its tile does.
class TemplateScreenOpener {
public:
    TemplateScreenOpener() = delete;

    // The photo screen of the template with that title, once it is on top of the navigation
    // stack; null when no template has the title or the screen did not come.
    static TemplateViewController *open(kelvoAppDelegate &delegate, const QString &title);
};
