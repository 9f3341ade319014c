#pragma once

#include "PhotoEditControl.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

class QPainter;

namespace platform {

// A tool of the photo editor: what its panel offers, what a finger on the photo does while
// it is open, and the step it makes. A step's parameters are resolution-independent, so
// apply() gives the same picture on the screen-sized copy and on the full-size image. Tools
// are shared and immutable: every call may run on any thread.
class PhotoEditTool {
public:
    // What a finger on the photo does while the tool is open.
    enum class Gesture {
        None,
        // Moves the point "x", "y" (fractions of the image).
        Point,
        // Paints strokes into "strokes", each as wide as "brush" says.
        Brush,
        // Moves and sizes the frame "left", "top", "width", "height".
        Frame
    };

    // The outline the photo shows about a point tool's point while the tool is open.
    enum class Outline { None, Circle, Band };

    PhotoEditTool() = default;
    virtual ~PhotoEditTool();
    PhotoEditTool(const PhotoEditTool &) = delete;
    PhotoEditTool &operator=(const PhotoEditTool &) = delete;

    // The key callers name the tool by, as in the editor's tool order.
    virtual QString key() const = 0;
    virtual QString title() const = 0;
    // A line the panel shows on what to do with the tool; empty when its controls say it.
    virtual QString hint() const { return {}; }
    // A line drawing in the painter's pen, filling `box`.
    virtual void drawIcon(QPainter &painter, const QRectF &box) const = 0;
    // Draws an option of a choice as a picture; false when the option is shown as text.
    virtual bool drawOption(QPainter &painter, const QString &control, const QString &option,
                            const QRectF &box) const;

    virtual QList<PhotoEditControl> controls() const = 0;
    virtual Gesture gesture() const { return Gesture::None; }
    // The parameters a new step starts with; every parameter the tool knows is here.
    virtual QVariantMap defaults() const = 0;
    // Whether the preview shows the step while it is set; a crop shows its frame instead.
    virtual bool previewsLive() const { return true; }
    // The outline about the point, and how far it reaches as a fraction of the shorter side.
    virtual Outline outline(const QVariantMap &parameters, qreal *reach) const;
    // The width/height a frame tool's frame keeps on an image of `size`; 0 for any.
    virtual qreal frameRatio(const QVariantMap &parameters, const QSize &size) const;

    // The parameters after an action button of the panel.
    virtual QVariantMap act(const QVariantMap &parameters, const QString &action) const;
    // The parameters after `key` was set by a control, for an image of `size`; a tool whose
    // parameters depend on each other brings the others along.
    virtual QVariantMap adjusted(const QVariantMap &parameters, const QString &key,
                                 const QSize &size) const;
    // False when a step with these parameters would leave the image as it is.
    virtual bool changesImage(const QVariantMap &parameters) const = 0;
    // Makes the step on `image`, in place or by replacing it. The image is in the format
    // PhotoEditList::workingCopy gives. False when memory runs out.
    virtual bool apply(QImage &image, const QVariantMap &parameters) const = 0;

    // `values` set over `parameters`: each must be a parameter of the tool, is converted to
    // the type of its default and checked (slider ranges, choice options, the tool's own
    // rules). nullopt, with *error, when one is not acceptable.
    std::optional<QVariantMap> merged(const QVariantMap &parameters, const QVariantMap &values,
                                      QString *error = nullptr) const;

protected:
    // The tool's own rules for a complete set of parameters.
    virtual bool check(const QVariantMap &parameters, QString *error) const;
    // The parameters named are fractions from 0 to 1.
    bool checkFractions(const QVariantMap &parameters, const QStringList &keys,
                        QString *error) const;
    // Draws in a 24x24 grid scaled onto `box`.
    static void beginIcon(QPainter &painter, const QRectF &box);
};

} // namespace platform
