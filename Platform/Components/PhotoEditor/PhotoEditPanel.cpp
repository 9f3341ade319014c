/*
 * Builds a tool's panel from its control list: sliders, strips of chips, pictures, swatches or
 * actions, and text fields, with a bar of discard, title and apply at the bottom. Each control
 * widget takes its parameter key as object name, so setValues can find it again with findChild.
 * Each control turns user input into valueChanged(key, value), or into actionTriggered for
 * actions. The panel keeps no values of its own: the caller pushes them in through setValues,
 * which writes them without echoing signals back.
 */
#include "PhotoEditPanel.h"

#include "PhotoEditStrip.h"
#include "PhotoEditTool.h"
#include "PhotoEditorIcons.h"
#include "PhotoEditorStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// Sets the colour through the palette's WindowText role, the role a QLabel draws its text with.
QLabel *label(const QString &text, const QColor &colour, int pixelSize, QWidget *parent) {
    auto *made = new QLabel(text, parent);
    made->setFont(PhotoEditorStyle::font(pixelSize));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

// The fixed 48x44 size gives each bar button a touch target larger than its 24px icon.
QToolButton *barButton(const QString &name, const QIcon &icon, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(48, 44);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

// %1 colours the unfilled groove and %2 the part left of the handle. The handle's negative
// vertical margin lets the 18px knob overhang the 3px groove.
QString sliderStyle() {
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 3px; background: %1; border-radius: 1px; }"
               "QSlider::sub-page:horizontal { background: %2; border-radius: 1px; }"
               "QSlider::handle:horizontal { background: white; width: 18px; height: 18px;"
               " margin: -8px 0; border-radius: 9px; }")
        .arg(PhotoEditorStyle::control().lighter(150).name(), PhotoEditorStyle::accent().name());
}

} // namespace

PhotoEditPanel::PhotoEditPanel(const PhotoEditTool *tool, QWidget *parent) : QWidget(parent) {
    // Gives each panel an object name made from its tool key, for example "panel-" plus the key.
    setObjectName(QStringLiteral("panel-") + tool->key());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PhotoEditorStyle::bar());
    setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(8);
    // The hint line is added only when the tool returns a non-empty hint, so tools whose controls
    // explain themselves get no empty row.
    if (const QString hint = tool->hint(); !hint.isEmpty()) {
        QLabel *line = label(hint, PhotoEditorStyle::dimText(), 12, this);
        line->setObjectName(QStringLiteral("hint"));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        layout->addWidget(line);
    }
    for (const PhotoEditControl &control : tool->controls()) {
        switch (control.kind()) {
        case PhotoEditControl::Kind::Slider:
            layout->addWidget(
                makeSlider(control.key(), control.title(), control.minimum(), control.maximum()));
            break;
        case PhotoEditControl::Kind::Choice:
        case PhotoEditControl::Kind::Actions:
        case PhotoEditControl::Kind::Colour: {
            const QString key = control.key();
            const QStringList options = control.options();
            // Actions with pictures look like tools.
            const bool pictured = control.isPictured();
            // Colour always gives swatches, and any unpictured control gives text chips. A
            // pictured Actions control looks like the tool strip, and a pictured Choice control
            // gives picture tiles. For example, a Choice with isPictured true ends up with
            // Style::Picture.
            const auto style = control.kind() == PhotoEditControl::Kind::Colour
                                   ? PhotoEditStripItem::Style::Swatch
                               : !pictured ? PhotoEditStripItem::Style::Chip
                               : control.kind() == PhotoEditControl::Kind::Actions
                                   ? PhotoEditStripItem::Style::Tool
                                   : PhotoEditStripItem::Style::Picture;
            auto *strip = new PhotoEditStrip(style, this);
            // An unnamed control, such as a row of actions, is named "actions" so the strip still
            // has an object name.
            strip->setObjectName(key.isEmpty() ? QStringLiteral("actions") : key);
            for (qsizetype i = 0; i < options.size(); ++i) {
                const QString option = options[i];
                PhotoEditStripItem::Picture picture;
                // An empty option or an unpictured control keeps an empty Picture, which the item
                // treats as having no drawing. The lambda captures the option by value, so each
                // tile draws its own option.
                if (pictured && !option.isEmpty()) {
                    picture = [tool, key, option](QPainter &painter, const QRectF &box) {
                        tool->drawOption(painter, key, option, box);
                    };
                }
                // value(i) yields an empty title when optionTitles is shorter than options,
                // instead of indexing past its end.
                strip->addItem(option, control.optionTitles().value(i), picture);
            }
            // Fixing the height to the hint keeps the vertical layout from stretching the strip.
            strip->setFixedHeight(strip->sizeHint().height());
            if (control.kind() == PhotoEditControl::Kind::Actions) {
                // Actions report the tapped option's key as an action, not as a parameter value.
                connect(strip, &PhotoEditStrip::itemTapped, this, &PhotoEditPanel::actionTriggered);
            } else if (control.kind() == PhotoEditControl::Kind::Colour) {
                // Swatch keys are colour names, so a colour control reports a QColor built from
                // the tapped key.
                connect(strip, &PhotoEditStrip::itemTapped, this,
                        [this, key](const QString &name) { emit valueChanged(key, QColor(name)); });
            } else {
                connect(strip, &PhotoEditStrip::itemTapped, this,
                        [this, key](const QString &option) { emit valueChanged(key, option); });
            }
            layout->addWidget(strip);
            break;
        }
        case PhotoEditControl::Kind::Text: {
            auto *field = new QLineEdit(this);
            field->setObjectName(control.key());
            field->setPlaceholderText(control.title());
            field->setFont(PhotoEditorStyle::font(15));
            field->setStyleSheet(
                QStringLiteral("QLineEdit { background: %1; color: %2; border: none;"
                               " border-radius: 8px; padding: 7px 10px; margin: 0 12px; }")
                    .arg(PhotoEditorStyle::control().name(), PhotoEditorStyle::text().name()));
            const QString key = control.key();
            // textEdited fires only on user typing, not on setText, so values written by setValues
            // are not reported back.
            connect(field, &QLineEdit::textEdited, this,
                    [this, key](const QString &text) { emit valueChanged(key, text); });
            layout->addWidget(field);
            break;
        }
        }
    }

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 0, 4, 0);
    // The discard icon is drawn in the text colour and the apply icon in the accent colour.
    m_discard = barButton(QStringLiteral("discard"),
                          PhotoEditorIcons::discard(PhotoEditorStyle::text()), bar);
    m_apply = barButton(QStringLiteral("apply"),
                        PhotoEditorIcons::apply(PhotoEditorStyle::accent()), bar);
    m_discard->setAccessibleName(QStringLiteral("Discard"));
    m_apply->setAccessibleName(QStringLiteral("Apply"));
    QLabel *title = label(tool->title(), PhotoEditorStyle::text(), 15, bar);
    title->setObjectName(QStringLiteral("panelTitle"));
    title->setFont(PhotoEditorStyle::font(15, true));
    title->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_discard);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(m_apply);
    layout->addWidget(bar);
    connect(m_apply, &QAbstractButton::clicked, this, &PhotoEditPanel::applyTapped);
    connect(m_discard, &QAbstractButton::clicked, this, &PhotoEditPanel::discardTapped);
}

// The slider is named after the key and its value label after the key plus "Value". setValues
// depends on both names.
QWidget *PhotoEditPanel::makeSlider(const QString &key, const QString &title, int minimum,
                                    int maximum) {
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    QLabel *name = label(title, PhotoEditorStyle::dimText(), 12, row);
    name->setFixedWidth(76);
    auto *slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(key);
    slider->setRange(minimum, maximum);
    slider->setFixedHeight(28);
    slider->setStyleSheet(sliderStyle());
    QLabel *value = label(QString::number(slider->value()), PhotoEditorStyle::text(), 12, row);
    value->setObjectName(key + QStringLiteral("Value"));
    value->setFixedWidth(34);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(name);
    layout->addWidget(slider, 1);
    layout->addWidget(value);
    // Keeps the number label in step with the slider on every change, then reports the new value
    // under the parameter key.
    connect(slider, &QSlider::valueChanged, this, [this, key, value](int changed) {
        value->setText(QString::number(changed));
        emit valueChanged(key, changed);
    });
    return row;
}

// Each parameter is matched by object name against a slider, then a strip, then a text field,
// searching nested widgets as well. A key with no matching control is ignored.
void PhotoEditPanel::setValues(const QVariantMap &parameters) {
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (auto *slider = findChild<QSlider *>(it.key())) {
            // Blocking the slider's signals also stops the lambda that updates the label, so the
            // label is set by hand below.
            const QSignalBlocker quiet(slider);
            // setValue clamps into the slider's range. The label therefore shows slider->value(),
            // not the raw parameter: with a range of 0 to 100, a value of 150 shows 100.
            slider->setValue(it.value().toInt());
            if (auto *value = findChild<QLabel *>(it.key() + QStringLiteral("Value")))
                value->setText(QString::number(slider->value()));
        } else if (auto *strip = findChild<PhotoEditStrip *>(it.key())) {
            const QVariant &value = it.value();
            // Colour parameters are held as QColor, so they are turned into their name before
            // being matched against the swatch keys.
            strip->setSelectedKey(value.typeId() == QMetaType::QColor ? value.value<QColor>().name()
                                                                      : value.toString());
        } else if (auto *field = findChild<QLineEdit *>(it.key())) {
            // An equal text is left alone, because setText would also move the caret to the end
            // while the user is typing.
            if (field->text() != it.value().toString())
                field->setText(it.value().toString());
        }
    }
}

} // namespace platform
