/*
 * Each named constructor starts from a default control, a slider with no key, a 0 to 0 range, no
 * options and no picture, and fills in only the fields its kind uses. Options and their titles are
 * parallel lists, matched index for index, and every constructor leaves them the same length.
 */
#include "PhotoEditControl.h"

namespace platform {

PhotoEditControl PhotoEditControl::slider(const QString &key, const QString &title, int minimum,
                                          int maximum) {
    PhotoEditControl control;
    control.m_kind = Kind::Slider;
    control.m_key = key;
    control.m_title = title;
    control.m_minimum = minimum;
    control.m_maximum = maximum;
    return control;
}

PhotoEditControl PhotoEditControl::choice(const QString &key, const QString &title,
                                          const QStringList &options, const QStringList &titles) {
    PhotoEditControl control;
    control.m_kind = Kind::Choice;
    control.m_key = key;
    control.m_title = title;
    control.m_options = options;
    // Titles whose count differs from the options are dropped and the options are shown instead,
    // so the two lists always line up.
    control.m_optionTitles = titles.size() == options.size() ? titles : options;
    return control;
}

PhotoEditControl PhotoEditControl::actions(const QStringList &actions, const QStringList &titles) {
    PhotoEditControl control;
    // An actions control has no key and no title. Its options are the action names passed to the
    // tool's act.
    control.m_kind = Kind::Actions;
    control.m_options = actions;
    control.m_optionTitles = titles.size() == actions.size() ? titles : actions;
    return control;
}

PhotoEditControl PhotoEditControl::colour(const QString &key, const QString &title) {
    PhotoEditControl control;
    control.m_kind = Kind::Colour;
    control.m_key = key;
    control.m_title = title;
    for (const QColor &colour : palette())
        control.m_options.append(colour.name());
    control.m_optionTitles = control.m_options;
    return control;
}

PhotoEditControl PhotoEditControl::text(const QString &key, const QString &placeholder) {
    PhotoEditControl control;
    control.m_kind = Kind::Text;
    control.m_key = key;
    // A text control keeps its placeholder in the title field.
    control.m_title = placeholder;
    return control;
}

PhotoEditControl PhotoEditControl::pictured() const {
    // Returns a changed copy; the control it is called on stays as it was.
    PhotoEditControl control = *this;
    control.m_pictured = true;
    return control;
}

QList<QColor> PhotoEditControl::palette() {
    // These eight colours, in this order, become the options of every colour control.
    return {QColor(0xffffff), QColor(0x111111), QColor(0xe53935), QColor(0xffc107),
            QColor(0x43a047), QColor(0x1e88e5), QColor(0x8e24aa), QColor(0xff6f91)};
}

} // namespace platform
