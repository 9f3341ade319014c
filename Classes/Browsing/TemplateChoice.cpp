/*
 * Sets the stored options for a template run and names the photo screen for a template, both from
 * static functions with no state of their own.
 */
#include "TemplateChoice.h"

#include "Catalogue/Template.h"
#include "Platform/Core/UserDefaults.h"
#include "Services/RemoteSettings.h"

void TemplateChoice::writeRunOptions() {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(QStringLiteral("text"));
    defaults.setBool(true, QStringLiteral("Animation"));
    const std::shared_ptr<RemoteSettings> settings = RemoteSettings::remoteSetting();
    // The watermark is off when no remote settings are loaded.
    defaults.setBool(settings && settings->logoRequired(), QStringLiteral("watermark"));
    // Writes the defaults out at once, so the next screen reads these values.
    defaults.synchronize();
}

QString TemplateChoice::photoScreenFor(const Template *chosen) {
    // For example, mphotosstrong 0 and mphotos 0 give the single-photo screen, and so does a null
    // template.
    const bool several = chosen && (chosen->mphotosstrong() > 0 || chosen->mphotos() >= 1);
    return several ? QStringLiteral("MultiTemplateViewController")
                   : QStringLiteral("TemplateViewController");
}
