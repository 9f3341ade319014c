/*
 * Drives the photo editor from a screen-sized copy of the opened image, keeping three images of
 * it: the untouched copy, the base with every applied step replayed on it, and the preview with
 * the open tool's settings applied to the base. Input from the view's strip, panel and canvas
 * reaches the open tool's parameter map, and each change redraws the preview and then the
 * controls. Applying a tool appends a step and rebuilds the base from the untouched copy, as undo
 * and cancel also do. Done and Cancel report to a weakly held delegate, or dismiss the editor when
 * there is none. renderFullSize later replays the same steps on the full-size image on a worker
 * thread.
 */
#include "PhotoEditorController.h"

#include "BrushStroke.h"
#include "PhotoEditCanvas.h"
#include "PhotoEditPanel.h"
#include "PhotoEditStrip.h"
#include "PhotoEditTool.h"
#include "PhotoEditTools.h"
#include "PhotoEditorControllerDelegate.h"
#include "PhotoEditorCustomization.h"
#include "PhotoEditorView.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/UI/EscapeShortcut.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <new>

namespace platform {

namespace {

// Parameter names shared with brush tools: a tool takes strokes only when its settings hold the
// strokes key, and each new stroke reads its size and colour from the other two.
const QString strokesKey = QStringLiteral("strokes");
const QString brushKey = QStringLiteral("brush");
const QString colourKey = QStringLiteral("colour");

// How far the shape of a render's image may stray from the opened one's (rounding in a
// scaled copy).
constexpr double shapeSlack = 0.01;

// Compares aspect ratios with a slack relative to b's: for b 4000x3000 (1.333) the slack is about
// 0.0133, so 4000x2990 (1.338, off by 0.0045) passes and a 2000x1500 copy matches exactly. An
// empty size on either side never matches, which also keeps a zero height out of the division.
bool sameShape(const QSizeF &a, const QSizeF &b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    return std::abs(a.width() / a.height() - b.width() / b.height()) <=
           shapeSlack * (b.width() / b.height());
}

// The longest side of the screen-sized copy: the screen's, in pixels.
int previewSide() {
    // The longer screen side is used so the copy fits either orientation; a 1920x1080 screen at
    // ratio 2 gives 3840. Without an application object the ratio falls back to 1.
    const QRect screen = Application::shared().screenBounds();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    return int(std::ceil(std::max(screen.width(), screen.height()) * ratio));
}

// The image as shown, no larger than `side` on its longer side. Scaled before it is turned,
// so a camera photo is never turned at full size.
QImage shownCopy(const Image &image, int side) {
    // Only shrinks: an image already within side keeps its pixels, and KeepAspectRatio fits the
    // longer side, so 6000x4000 into 3840 becomes 3840x2560.
    QImage pixels = image.pixels();
    if (std::max(pixels.width(), pixels.height()) > side)
        pixels = pixels.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The scaled pixels get scale 1 but keep the source orientation, so displayedPixels turns the
    // small copy rather than the full image.
    return PhotoEditList::workingCopy(Image(pixels, 1.0, image.orientation()).displayedPixels());
}

} // namespace

// Base and preview start as the copy itself, with no steps; the tool list and orientations are
// snapshots of the customization taken now, so later changes to it do not reach this editor.
PhotoEditorController::PhotoEditorController(const QImage &copy, const QSizeF &openedSize,
                                             qreal scale)
    : m_original(copy), m_openedSize(openedSize), m_scale(scale),
      m_tools(PhotoEditorCustomization::toolOrder()),
      m_orientations(PhotoEditorCustomization::supportedOrientations()), m_base(copy),
      m_preview(copy) {
    setTitle(QStringLiteral("Edit"));
}

PhotoEditorController::~PhotoEditorController() = default;

std::shared_ptr<PhotoEditorController> PhotoEditorController::create(const Image &image,
                                                                     QString *error) {
    // The pixels are checked as well as isNull, so an image with a zero width or height is refused
    // before any scaling.
    if (image.isNull() || image.pixels().width() <= 0 || image.pixels().height() <= 0) {
        if (error)
            *error = QStringLiteral("The photo editor needs an image to open on.");
        return nullptr;
    }
    // A null copy means scaling or turning failed, which is reported as lack of memory.
    const QImage copy = shownCopy(image, previewSide());
    if (copy.isNull()) {
        if (error)
            *error = QStringLiteral("There is not enough memory to open the photo editor.");
        return nullptr;
    }
    // The constructor is private, hence new wrapped in shared_ptr rather than make_shared.
    return std::shared_ptr<PhotoEditorController>(
        new PhotoEditorController(copy, image.size(), image.scale()));
}

PhotoEditorControllerDelegate *PhotoEditorController::delegate() const {
    // The delegate is held as a raw pointer; the weak lifetime flag decides whether it is still
    // alive, so a destroyed delegate reads as null instead of a dangling pointer.
    return m_delegateLifetime.expired() ? nullptr : m_delegate;
}

void PhotoEditorController::setDelegate(PhotoEditorControllerDelegate *delegate) {
    m_delegate = delegate;
    // Borrows the delegate's lifetime flag through friendship; a null delegate gets an empty weak
    // pointer, which counts as expired, so delegate() also answers null.
    m_delegateLifetime = delegate ? delegate->m_lifetime : std::weak_ptr<const bool>();
}

PhotoEditorView *PhotoEditorController::editorView() {
    return qobject_cast<PhotoEditorView *>(view());
}

QString PhotoEditorController::openToolKey() const {
    // Empty when no tool is open.
    return m_tool ? m_tool->key() : QString();
}

void PhotoEditorController::loadView() {
    // m_editorView is a QPointer, so later methods see null once the view is destroyed and skip
    // their view updates.
    auto *editor = new PhotoEditorView;
    m_editorView = editor;
    // One strip item per offered key, in the customized order, with the id tool- followed by the
    // key; each key came from PhotoEditTools::keys or through setToolOrder, which accepts only
    // keys find knows.
    for (const QString &key : std::as_const(m_tools)) {
        const PhotoEditTool *tool = PhotoEditTools::find(key);
        editor->toolStrip()->addItem(
            QStringLiteral("tool-") + key, tool->title(),
            [tool](QPainter &painter, const QRectF &box) { tool->drawIcon(painter, box); });
    }
    editor->toolStrip()->setFixedHeight(editor->toolStrip()->sizeHint().height());
    connect(editor->toolStrip(), &PhotoEditStrip::itemTapped, this,
            [this](const QString &item) { openTool(item.mid(5)); });
    connect(editor->cancelButton(), &QAbstractButton::clicked, this, [this] { cancel(); });
    // Escape clicks the Cancel button rather than calling cancel, so both go through the same
    // connection.
    new EscapeShortcut(editor, [editor] { editor->cancelButton()->click(); });
    connect(editor->doneButton(), &QAbstractButton::clicked, this, [this] { done(); });
    connect(editor->undoButton(), &QAbstractButton::clicked, this, [this] { undo(); });
    PhotoEditCanvas *canvas = editor->canvas();
    // Canvas taps become the open tool's x and y values, checked like panel input; with no tool
    // open setToolParameters refuses them.
    connect(canvas, &PhotoEditCanvas::pointMoved, this, [this](const QPointF &point) {
        setToolParameters({{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}});
    });
    connect(canvas, &PhotoEditCanvas::strokeBegan, this, &PhotoEditorController::beginStroke);
    connect(canvas, &PhotoEditCanvas::strokeMoved, this, &PhotoEditorController::extendStroke);
    // A dragged frame arrives as four values in one call, so the tool merges and adjusts them as
    // one change.
    connect(canvas, &PhotoEditCanvas::frameChanged, this, [this](const QRectF &frame) {
        setToolParameters({{QStringLiteral("left"), frame.left()},
                           {QStringLiteral("top"), frame.top()},
                           {QStringLiteral("width"), frame.width()},
                           {QStringLiteral("height"), frame.height()}});
    });
    // The view is installed first; the preview and undo-button updates that follow only act once
    // it exists.
    setView(editor);
    updatePreview();
    updateControls();
}

bool PhotoEditorController::openTool(const QString &key) {
    // Only keys in this editor's own list open, even when find knows the tool.
    const PhotoEditTool *tool = m_tools.contains(key) ? PhotoEditTools::find(key) : nullptr;
    if (!tool)
        return false;
    // A tool that was open before is replaced without adding a step, and its settings are dropped.
    m_tool = tool;
    m_parameters = tool->defaults();
    if (PhotoEditorView *editor = m_editorView) {
        // showPanel deletes any panel shown before, so the previous tool's panel and its
        // connections go with it.
        auto *panel = new PhotoEditPanel(tool);
        connect(panel, &PhotoEditPanel::valueChanged, this,
                [this](const QString &name, const QVariant &value) {
                    setToolParameters({{name, value}});
                });
        // An action hands the whole map to the tool's act, and its answer replaces the settings
        // directly through setParameters.
        connect(panel, &PhotoEditPanel::actionTriggered, this, [this](const QString &action) {
            if (m_tool)
                setParameters(m_tool->act(m_parameters, action));
        });
        connect(panel, &PhotoEditPanel::applyTapped, this, [this] { applyTool(); });
        connect(panel, &PhotoEditPanel::discardTapped, this, [this] { discardTool(); });
        editor->showPanel(panel);
        editor->canvas()->setGesture(tool->gesture());
    }
    // Redraws the preview and sets the panel and outline for the defaults, with or without a view.
    setParameters(m_parameters);
    return true;
}

bool PhotoEditorController::setToolParameters(const QVariantMap &values, QString *error) {
    if (!m_tool) {
        if (error)
            *error = QStringLiteral("No tool is open.");
        return false;
    }
    // merged checks the new values against the current ones; on failure nothing is set and the
    // error comes from the tool.
    const std::optional<QVariantMap> merged = m_tool->merged(m_parameters, values, error);
    if (!merged)
        return false;
    QVariantMap parameters = *merged;
    // Each changed key then gets an adjustment against the base's size, each result feeding the
    // next; QVariantMap iterates in key order, so a frame's keys run height, left, top, width.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        parameters = m_tool->adjusted(parameters, it.key(), m_base.size());
    setParameters(parameters);
    return true;
}

void PhotoEditorController::setParameters(const QVariantMap &parameters) {
    // Every settings change passes here; the preview is redrawn before the controls read the same
    // map.
    m_parameters = parameters;
    updatePreview();
    updateControls();
}

bool PhotoEditorController::applyTool() {
    if (!m_tool)
        return false;
    // A tool whose settings leave the image as it is closes without adding a step, and the call
    // answers false.
    const bool changes = m_tool->changesImage(m_parameters);
    if (changes) {
        m_edits.append(PhotoEditOperation(m_tool->key(), m_parameters));
        // Replays every step, the new one included, from the untouched copy.
        rebuildBase();
    }
    closeTool();
    return changes;
}

void PhotoEditorController::discardTool() {
    closeTool();
}

bool PhotoEditorController::applyTool(const QString &key, const QVariantMap &values,
                                      QString *error) {
    // False from openTool covers both an unknown key and one this editor does not offer.
    if (!openTool(key)) {
        if (error)
            *error = QStringLiteral("This editor offers no tool \"%1\".").arg(key);
        return false;
    }
    if (!setToolParameters(values, error)) {
        // Rejected values leave the tool open, so it is discarded to leave the editor with no tool
        // open, as after success.
        discardTool();
        return false;
    }
    // applyTool closes the tool either way; false here means the values changed nothing, so no
    // step was added.
    if (!applyTool()) {
        if (error)
            *error = QStringLiteral("These settings leave the image as it is.");
        return false;
    }
    return true;
}

void PhotoEditorController::closeTool() {
    m_tool = nullptr;
    m_parameters.clear();
    if (PhotoEditorView *editor = m_editorView) {
        // Deletes the panel and shows the strip again, and the canvas stops taking tool gestures.
        editor->showTools();
        editor->canvas()->setGesture(PhotoEditTool::Gesture::None);
    }
    updatePreview();
    updateControls();
}

bool PhotoEditorController::undo() {
    // Refused while a tool is open, matching the disabled button, and when the list has nothing to
    // take back.
    if (m_tool || !m_edits.undo())
        return false;
    rebuildBase();
    updatePreview();
    updateControls();
    return true;
}

void PhotoEditorController::done() {
    // An open tool is applied first so the reported image includes its settings; closing it resets
    // the preview to the rebuilt base.
    if (m_tool)
        applyTool();
    // Without a live delegate the editor dismisses itself, animated.
    if (PhotoEditorControllerDelegate *listener = delegate())
        listener->photoEditorDidFinish(this, Image(m_preview, 1.0));
    else
        dismissViewController(true);
}

void PhotoEditorController::cancel() {
    if (m_tool)
        closeTool();
    // Drops every step and replays the empty list, so the base is rebuilt from the untouched copy
    // before the delegate hears of it.
    m_edits = PhotoEditList();
    rebuildBase();
    updatePreview();
    updateControls();
    if (PhotoEditorControllerDelegate *listener = delegate())
        listener->photoEditorDidCancel(this);
    else
        dismissViewController(true);
}

void PhotoEditorController::rebuildBase() {
    // Replayed from the untouched copy, as the full-size render will be; a failure keeps
    // what was shown.
    const QImage rendered = m_edits.render(m_original);
    if (!rendered.isNull())
        m_base = rendered;
}

void PhotoEditorController::updatePreview() {
    // The preview restarts from the base each time, so a tool whose settings stop changing the
    // image leaves no stale result.
    m_preview = m_base;
    // Only tools that preview live and whose current settings change the image are drawn here;
    // others show the base until applied.
    if (m_tool && m_tool->previewsLive() && m_tool->changesImage(m_parameters)) {
        QImage shown = m_base;
        // apply works on a copy, so the base stays as it was; a failed or null result leaves the
        // base shown.
        if (m_tool->apply(shown, m_parameters) && !shown.isNull())
            m_preview = shown;
    }
    if (PhotoEditorView *editor = m_editorView)
        editor->canvas()->setImage(m_preview);
}

void PhotoEditorController::updateControls() {
    PhotoEditorView *editor = m_editorView;
    if (!editor)
        return;
    // Undo is offered only with no tool open and at least one step, the same conditions undo()
    // checks.
    editor->undoButton()->setEnabled(!m_tool && !m_edits.isEmpty());
    PhotoEditCanvas *canvas = editor->canvas();
    if (!m_tool) {
        // With no tool open the canvas drops its outline and the rest is skipped.
        canvas->setOutline(PhotoEditTool::Outline::None);
        return;
    }
    if (PhotoEditPanel *panel = editor->panel())
        panel->setValues(m_parameters);
    qreal reach = 0;
    // The tool answers the outline kind and writes its reach; the centre comes from x and y, which
    // read as 0 when the tool has none.
    const PhotoEditTool::Outline outline = m_tool->outline(m_parameters, &reach);
    canvas->setOutline(outline,
                       QPointF(m_parameters.value(QStringLiteral("x")).toDouble(),
                               m_parameters.value(QStringLiteral("y")).toDouble()),
                       reach);
    // A tool without a brush value gets the radius for brush 0, since a missing value reads as 0.
    canvas->setBrushRadius(BrushStroke::radiusForBrush(m_parameters.value(brushKey).toInt()));
    // Only frame tools get a frame, with the aspect ratio the tool asks for at the current base
    // size.
    if (m_tool->gesture() == PhotoEditTool::Gesture::Frame) {
        canvas->setFrame(QRectF(m_parameters.value(QStringLiteral("left")).toDouble(),
                                m_parameters.value(QStringLiteral("top")).toDouble(),
                                m_parameters.value(QStringLiteral("width")).toDouble(),
                                m_parameters.value(QStringLiteral("height")).toDouble()),
                         m_tool->frameRatio(m_parameters, m_base.size()));
    }
}

void PhotoEditorController::beginStroke(const QPointF &point) {
    // Only tools whose settings carry a strokes list take strokes; the new stroke starts at the
    // point with the current brush radius and colour.
    if (!m_tool || !m_parameters.contains(strokesKey))
        return;
    QVariantList strokes = m_parameters.value(strokesKey).toList();
    strokes.append(BrushStroke({point},
                               BrushStroke::radiusForBrush(m_parameters.value(brushKey).toInt()),
                               m_parameters.value(colourKey).value<QColor>())
                       .toVariant());
    // The new list goes through setToolParameters, so the tool checks and adjusts it like any
    // other value.
    setToolParameters({{strokesKey, strokes}});
}

void PhotoEditorController::extendStroke(const QPointF &point) {
    // Extends only the last stroke; with no tool, no strokes, or a last entry that does not read
    // back as a stroke, the point is ignored.
    QVariantList strokes = m_parameters.value(strokesKey).toList();
    if (!m_tool || strokes.isEmpty())
        return;
    std::optional<BrushStroke> last = BrushStroke::fromVariant(strokes.last());
    if (!last)
        return;
    last->addPoint(point);
    // The list is a copy, so the whole list is handed back with its last entry replaced.
    strokes.last() = last->toVariant();
    setToolParameters({{strokesKey, strokes}});
}

void PhotoEditorController::viewWillAppear(bool animated) {
    // Turns to a supported orientation now, and again whenever the status bar orientation changes
    // while the editor is shown.
    ViewController::viewWillAppear(animated);
    keepSupportedOrientation();
    NotificationCenter::defaultCenter().addObserver(
        this, Application::didChangeStatusBarOrientationNotification, nullptr,
        [this](const Notification &) { keepSupportedOrientation(); });
}

void PhotoEditorController::viewDidDisappear(bool animated) {
    // The observer captures this, so it is removed when the view goes and added again on the next
    // appearance.
    NotificationCenter::defaultCenter().removeObserver(
        this, Application::didChangeStatusBarOrientationNotification);
    ViewController::viewDidDisappear(animated);
}

void PhotoEditorController::keepSupportedOrientation() {
    Application &application = Application::shared();
    // Only on the tablet and with a non-empty list: an unsupported orientation is replaced by the
    // first supported one.
    if (Device::isPad() && !m_orientations.isEmpty() &&
        !m_orientations.contains(application.statusBarOrientation()))
        application.setStatusBarOrientation(m_orientations.first());
}

void PhotoEditorController::renderFullSize(const Image &image, RenderCompletion completion) const {
    // Without a completion the result could reach no one, so nothing starts and only a warning is
    // logged.
    if (!completion) {
        qWarning("PhotoEditorController: a render without a completion is not started");
        return;
    }
    // The worker keeps its own copies: the editor may be gone before it ends.
    (void)QtConcurrent::run([edits = m_edits, opened = m_openedSize, image,
                             completion = std::move(completion)] {
        // result stays null on every failure, and error says why.
        Image result;
        QString error;
        if (image.isNull() || image.pixels().width() <= 0 || image.pixels().height() <= 0) {
            error = QStringLiteral("There is no image to render.");
        } else if (!sameShape(image.size(), opened)) {
            error = QStringLiteral("The image does not match the one the editor was opened on.");
        } else {
            try {
                // The full image is turned to its shown orientation first, to match the copy the
                // steps were made on.
                const QImage shown = image.displayedPixels();
                // render receives the error string, so its own failures reach the completion with
                // a null result.
                const QImage rendered = shown.isNull() ? QImage() : edits.render(shown, &error);
                if (shown.isNull())
                    error = QStringLiteral("There is not enough memory to render the image.");
                else if (!rendered.isNull())
                    result = Image(rendered, image.scale());
            } catch (const std::bad_alloc &) {
                // Running out of memory inside the replay becomes this error instead of escaping
                // the worker.
                error = QStringLiteral("There is not enough memory to render the image.");
            }
        }
        // Runs on the worker thread, so any interface work in the completion has to be sent to the
        // main thread.
        completion(result, error);
    });
}

} // namespace platform
