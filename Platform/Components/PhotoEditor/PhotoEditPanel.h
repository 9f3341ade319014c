#pragma once

#include <QAbstractButton>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

namespace platform {

class PhotoEditTool;

// The panel of an open tool: its controls, each named after the parameter it sets, over a
// bar with discard, the tool's title and apply. The panel shows values and reports what the
// user changes; the editor keeps the values.
class PhotoEditPanel : public QWidget {
    Q_OBJECT

public:
    explicit PhotoEditPanel(const PhotoEditTool *tool, QWidget *parent = nullptr);

    // Shows the parameters' values in the controls without reporting them back.
    void setValues(const QVariantMap &parameters);

    QAbstractButton *applyButton() const { return m_apply; }
    QAbstractButton *discardButton() const { return m_discard; }

signals:
    void valueChanged(const QString &key, const QVariant &value);
    void actionTriggered(const QString &action);
    void applyTapped();
    void discardTapped();

private:
    QWidget *makeSlider(const QString &key, const QString &title, int minimum, int maximum);

    QAbstractButton *m_apply = nullptr;
    QAbstractButton *m_discard = nullptr;
};

} // namespace platform
