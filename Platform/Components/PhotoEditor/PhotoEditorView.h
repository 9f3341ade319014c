#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace platform {

class PhotoEditCanvas;
class PhotoEditPanel;
class PhotoEditStrip;

// The photo editor's screen: a bar with Cancel, undo and Done over the photo, and under it
// either the strip of tools or the open tool's panel. On the tablet the panel keeps to the
// middle.
class PhotoEditorView : public QWidget {
    Q_OBJECT

public:
    explicit PhotoEditorView(QWidget *parent = nullptr);

    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *undoButton() const { return m_undo; }
    QAbstractButton *doneButton() const { return m_done; }
    PhotoEditCanvas *canvas() const { return m_canvas; }
    PhotoEditStrip *toolStrip() const { return m_tools; }
    // The open tool's panel; null while the tool strip shows.
    PhotoEditPanel *panel() const;

    // Shows the panel in place of the tool strip; the view owns it from now on.
    void showPanel(PhotoEditPanel *panel);
    // Removes the panel and shows the tool strip again.
    void showTools();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void centrePanel();

    // Children for the view's whole life; the panel comes and goes.
    QAbstractButton *m_cancel = nullptr;
    QAbstractButton *m_undo = nullptr;
    QAbstractButton *m_done = nullptr;
    PhotoEditCanvas *m_canvas = nullptr;
    PhotoEditStrip *m_tools = nullptr;
    QWidget *m_bottom = nullptr;
    QPointer<PhotoEditPanel> m_panel;
};

} // namespace platform
