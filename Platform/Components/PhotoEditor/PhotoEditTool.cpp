/*
 * Supplies the default behaviour of the tool interface and the shared parameter validation. The
 * virtual defaults return parameters untouched from act and adjusted, no outline with zero reach,
 * and a frame ratio of 0. merged validates values set over a step's parameters. It uses the tool's
 * defaults for names and types, then its controls for ranges and options, and finally its own
 * check.
 */
#include "PhotoEditTool.h"

#include <QPainter>

namespace platform {

PhotoEditTool::~PhotoEditTool() = default;

bool PhotoEditTool::drawOption(QPainter &, const QString &, const QString &, const QRectF &) const {
    return false;
}

PhotoEditTool::Outline PhotoEditTool::outline(const QVariantMap &, qreal *reach) const {
    *reach = 0;
    return Outline::None;
}

qreal PhotoEditTool::frameRatio(const QVariantMap &, const QSize &) const {
    return 0;
}

QVariantMap PhotoEditTool::act(const QVariantMap &parameters, const QString &) const {
    return parameters;
}

QVariantMap PhotoEditTool::adjusted(const QVariantMap &parameters, const QString &,
                                    const QSize &) const {
    return parameters;
}

std::optional<QVariantMap> PhotoEditTool::merged(const QVariantMap &parameters,
                                                 const QVariantMap &values, QString *error) const {
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The defaults name every parameter the tool knows. Keys outside them are rejected, and the
    // types of the defaults drive conversion.
    const QVariantMap known = defaults();
    QVariantMap result = parameters;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto found = known.constFind(it.key());
        if (found == known.cend())
            return fail(
                QStringLiteral("The %1 tool has no setting \"%2\".").arg(title(), it.key()));
        QVariant value = it.value();
        // convert changes value in place to the default's type; for example, the string "12" for
        // an int default becomes 12. The message quotes it.value(), the value before conversion.
        if (!value.convert(found->metaType()))
            return fail(QStringLiteral("The %1 tool's \"%2\" cannot be %3.")
                            .arg(title(), it.key(), it.value().toString()));
        result.insert(it.key(), value);
    }
    // Controls are checked against the merged result, so values carried over from parameters are
    // checked as well as the new ones.
    for (const PhotoEditControl &control : controls()) {
        const QVariant value = result.value(control.key());
        // For example, a slider from -100 to 100 rejects 150.
        if (control.kind() == PhotoEditControl::Kind::Slider &&
            (value.toInt() < control.minimum() || value.toInt() > control.maximum()))
            return fail(QStringLiteral("The %1 tool's \"%2\" goes from %3 to %4.")
                            .arg(title(), control.key())
                            .arg(control.minimum())
                            .arg(control.maximum()));
        if (control.kind() == PhotoEditControl::Kind::Choice &&
            !control.options().contains(value.toString()))
            return fail(QStringLiteral("The %1 tool has no \"%2\" %3.")
                            .arg(title(), value.toString(), control.key()));
        if (control.kind() == PhotoEditControl::Kind::Colour && !value.value<QColor>().isValid())
            return fail(QStringLiteral("The %1 tool's colour is not a colour.").arg(title()));
    }
    QString message;
    // The tool's own rules run last, on the complete, already converted set.
    if (!check(result, &message))
        return fail(message);
    return result;
}

bool PhotoEditTool::check(const QVariantMap &, QString *) const {
    return true;
}

bool PhotoEditTool::checkFractions(const QVariantMap &parameters, const QStringList &keys,
                                   QString *error) const {
    for (const QString &key : keys) {
        const double value = parameters.value(key).toDouble();
        // Written as a negated range test so NaN, which fails every comparison, is rejected. A
        // missing key reads as 0 and passes.
        if (!(value >= 0 && value <= 1)) {
            if (error)
                *error = QStringLiteral("The %1 tool's \"%2\" goes from 0 to 1.").arg(title(), key);
            return false;
        }
    }
    return true;
}

void PhotoEditTool::beginIcon(QPainter &painter, const QRectF &box) {
    // For example, a 48x48 box at (10,10) translates there and scales by 2, so the grid point
    // (12,12) lands at (34,34).
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
}

} // namespace platform
