#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One control of a tool's panel, and the parameter it sets. Sliders set whole numbers
// between their ends; choices set one of their options; actions change the parameters
// through the tool (PhotoEditTool::act); colours set a colour of the palette; a text field
// sets a string.
class PhotoEditControl {
public:
    enum class Kind { Slider, Choice, Actions, Colour, Text };

    static PhotoEditControl slider(const QString &key, const QString &title, int minimum,
                                   int maximum);
    // Options are parameter values; titles are what the panel shows for them (the options
    // themselves when none are given).
    static PhotoEditControl choice(const QString &key, const QString &title,
                                   const QStringList &options, const QStringList &titles = {});
    static PhotoEditControl actions(const QStringList &actions, const QStringList &titles);
    static PhotoEditControl colour(const QString &key, const QString &title);
    static PhotoEditControl text(const QString &key, const QString &placeholder);

    // The same control with its options drawn by the tool (PhotoEditTool::drawOption).
    PhotoEditControl pictured() const;

    // The colours a colour control offers.
    static QList<QColor> palette();

    Kind kind() const { return m_kind; }
    // The parameter's name; empty for actions.
    QString key() const { return m_key; }
    QString title() const { return m_title; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    QStringList options() const { return m_options; }
    QStringList optionTitles() const { return m_optionTitles; }
    bool isPictured() const { return m_pictured; }

private:
    Kind m_kind = Kind::Slider;
    QString m_key;
    QString m_title;
    int m_minimum = 0;
    int m_maximum = 0;
    QStringList m_options;
    QStringList m_optionTitles;
    bool m_pictured = false;
};

} // namespace platform
