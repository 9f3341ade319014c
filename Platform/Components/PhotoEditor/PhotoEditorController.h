#pragma once

#include "PhotoEditList.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

class PhotoEditPanel;
class PhotoEditTool;
class PhotoEditorControllerDelegate;
class PhotoEditorView;

// The photo editor: opened on one still image, presented modally by its caller. The user
// picks a tool from the strip, sets it in its panel and on the photo while a screen-sized
// copy shows the result, and applies it as a step of the edit list; undo takes the last step
// back, Cancel (or Escape) drops them all. Done and Cancel go to the delegate, which dismisses the
// editor; after Done the caller asks the editor, dismissed or not, to replay the steps on
// the full-size image. Tools and tablet orientations are those PhotoEditorCustomization held
// when the editor was made. Main thread only, but for the render's completion.
class PhotoEditorController : public ViewController {
    Q_OBJECT

public:
    // The rendered image and an empty error, or a null image and what went wrong.
    using RenderCompletion = std::function<void(const Image &image, const QString &error)>;

    // An editor for the image; null, with *error, for a null or empty image.
    static std::shared_ptr<PhotoEditorController> create(const Image &image,
                                                         QString *error = nullptr);
    ~PhotoEditorController() override;

    PhotoEditorControllerDelegate *delegate() const;
    void setDelegate(PhotoEditorControllerDelegate *delegate);

    QStringList tools() const { return m_tools; }
    QList<Application::Orientation> supportedOrientations() const { return m_orientations; }
    // The shown size of the image the editor was opened on.
    QSizeF openedSize() const { return m_openedSize; }
    const PhotoEditList &edits() const { return m_edits; }
    // What the photo shows now: the steps and the open tool's settings on the screen-sized
    // copy.
    QImage previewImage() const { return m_preview; }
    PhotoEditorView *editorView();

    // What the user does; each answers whether it did anything. A tool opens with the values
    // a new step starts with (any tool open before is discarded); only offered tools open.
    bool openTool(const QString &key);
    QString openToolKey() const;
    QVariantMap toolParameters() const { return m_parameters; }
    // Sets values of the open tool, as its panel and the photo would; false, with *error,
    // when no tool is open or a value is not acceptable (nothing is set then).
    bool setToolParameters(const QVariantMap &values, QString *error = nullptr);
    // Adds the open tool's step to the list when it changes the image, and closes the tool.
    bool applyTool();
    void discardTool();
    // Opens the tool, sets the values and applies it: a step exactly as the user makes it.
    bool applyTool(const QString &key, const QVariantMap &values, QString *error = nullptr);
    bool undo();
    // Done: applies an open tool, then reports the edited copy to the delegate.
    void done();
    // Cancel: drops every step and reports to the delegate.
    void cancel();

    // Replays the steps on `image`, the full-size image the editor was opened on, on a worker
    // thread, and calls the completion there exactly once. The editor may be dismissed or
    // gone by then. Errors: no image, an image of another shape than the one opened (a
    // smaller copy of it is fine), not enough memory.
    void renderFullSize(const Image &image, RenderCompletion completion) const;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    PhotoEditorController(const QImage &copy, const QSizeF &openedSize, qreal scale);

    void setParameters(const QVariantMap &parameters);
    void closeTool();
    void rebuildBase();
    void updatePreview();
    void updateControls();
    void beginStroke(const QPointF &point);
    void extendStroke(const QPointF &point);
    // On the tablet, turns the interface to a supported orientation when it is in another.
    void keepSupportedOrientation();

    QImage m_original;
    QSizeF m_openedSize;
    qreal m_scale;
    QStringList m_tools;
    QList<Application::Orientation> m_orientations;

    PhotoEditList m_edits;
    // The steps rendered on the copy, and that with the open tool's settings on top.
    QImage m_base;
    QImage m_preview;
    const PhotoEditTool *m_tool = nullptr;
    QVariantMap m_parameters;

    PhotoEditorControllerDelegate *m_delegate = nullptr;
    std::weak_ptr<const bool> m_delegateLifetime;
    QPointer<PhotoEditorView> m_editorView;
};

} // namespace platform
