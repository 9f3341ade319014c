#pragma once

#include <QString>

class Template;

// What choosing a template sets up, wherever it is chosen: the next run's options and the
// photo screen that fits the template.
class TemplateChoice {
public:
    TemplateChoice() = delete;

    // No caption, animation on, the logo as the remote configuration requires; written out.
    static void writeRunOptions();
    // "MultiTemplateViewController" for a template of several photos (a fixed count, or up to
    // one or more), else "TemplateViewController".
    static QString photoScreenFor(const Template *chosen);
};
