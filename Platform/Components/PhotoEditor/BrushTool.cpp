/*
 * Base for tools that change pixels only where the finger painted: apply parses the "strokes"
 * parameter, paints the strokes into a BrushMask at the image's size and passes image, mask and
 * strokes to the subclass's applyMasked.
 */
#include "BrushTool.h"

#include "BrushMask.h"
#include "BrushStroke.h"

namespace platform {

namespace {

const QString brushKey = QStringLiteral("brush");
const QString strokesKey = QStringLiteral("strokes");

} // namespace

QList<PhotoEditControl> BrushTool::controls() const {
    return {PhotoEditControl::slider(brushKey, QStringLiteral("Brush size"), 1, 100)};
}

QVariantMap BrushTool::defaults() const {
    return {{brushKey, 40}, {strokesKey, QVariantList()}};
}

bool BrushTool::changesImage(const QVariantMap &parameters) const {
    return !parameters.value(strokesKey).toList().isEmpty();
}

bool BrushTool::check(const QVariantMap &parameters, QString *error) const {
    if (BrushStroke::listFromVariant(parameters.value(strokesKey)))
        return true;
    if (error)
        *error = QStringLiteral("The %1 tool's strokes are not brush strokes.").arg(title());
    return false;
}

bool BrushTool::apply(QImage &image, const QVariantMap &parameters) const {
    // Strokes that do not parse become an empty list rather than an error; check is where a bad
    // list is refused.
    const QList<BrushStroke> strokes =
        BrushStroke::listFromVariant(parameters.value(strokesKey)).value_or(QList<BrushStroke>());
    bool failed = false;
    const BrushMask mask = BrushMask::paint(strokes, image.size(), &failed);
    // applyMasked is not called when painting the mask failed.
    return !failed && applyMasked(image, mask, strokes);
}

} // namespace platform
