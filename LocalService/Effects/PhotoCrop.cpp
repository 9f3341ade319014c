/*
 * Turns a task's crop text and rotation into a PhotoCrop and applies it to a decoded photo.
 * fromTask checks and normalises the input. A zero rectangle stores cover ratios rather than a
 * fixed cut, and fractions resolves them per photo size through shownRatio. pixelRect turns the
 * fractions into a pixel rectangle of at least one pixel. apply cuts, converts to RGB32, shrinks
 * if needed, then turns.
 */
#include "PhotoCrop.h"

#include "ImageKernels.h"

#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kelvoservice {

namespace {

// Fractions are printed with six decimals, so a value may stray that far past 0 or 1.
constexpr double kSlack = 1e-5;

// Always answers false; callers here ignore it and return nullopt themselves.
bool fail(QString *error, const QString &message) {
    if (error)
        *error = message;
    return false;
}

} // namespace

PhotoCrop::PhotoCrop(const QRectF &fractions, int quarterTurns, const QList<double> &coverRatios)
    : m_fractions(fractions), m_quarterTurns(quarterTurns), m_coverRatios(coverRatios) {}

std::optional<PhotoCrop> PhotoCrop::fromTask(const QString &rectText, double rotationDegrees,
                                             QString *error, const QList<double> &coverRatios) {
    if (!std::isfinite(rotationDegrees) || std::fmod(rotationDegrees, 90.0) != 0.0) {
        fail(error,
             QStringLiteral("rotation %1 is not a multiple of 90 degrees").arg(rotationDegrees));
        return std::nullopt;
    }
    // Normalised to 0..3 quarter turns: -90 gives fmod -90, plus 360 is 270, and 270 / 90 is 3.
    const int turns = int(std::fmod(std::fmod(rotationDegrees, 360.0) + 360.0, 360.0)) / 90;

    const QString text = rectText.trimmed();
    // An empty text is the whole photo, without cover ratios.
    if (text.isEmpty())
        return PhotoCrop(QRectF(0.0, 0.0, 1.0, 1.0), turns);

    // The whole trimmed text must be four fields free of commas and parentheses; spaces inside a
    // field are trimmed before conversion.
    static const QRegularExpression pattern(
        QStringLiteral("^\\(([^,()]+),([^,()]+),([^,()]+),([^,()]+)\\)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        fail(error, QStringLiteral("crop rectangle \"%1\" is not four numbers in parentheses")
                        .arg(rectText));
        return std::nullopt;
    }
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        edges[i] = match.captured(i + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(edges[i])) {
            fail(error, QStringLiteral("crop rectangle \"%1\" holds a value that is not a number")
                            .arg(rectText));
            return std::nullopt;
        }
    }
    // Range is checked against the slack before clamping, so 1.000001 passes and is clamped to 1
    // below.
    for (double edge : edges) {
        if (edge < -kSlack || edge > 1.0 + kSlack) {
            fail(error, QStringLiteral("crop rectangle \"%1\" lies outside the photo (fractions "
                                       "run from 0 to 1)")
                            .arg(rectText));
            return std::nullopt;
        }
    }
    // An exact compare; a value printed as -0.000000 also equals 0.0 here.
    if (edges[0] == 0.0 && edges[1] == 0.0 && edges[2] == 0.0 && edges[3] == 0.0) {
        QList<double> ratios = coverRatios;
        // Non-finite and non-positive ratios are dropped; if none remain, fractions returns the
        // whole photo.
        ratios.removeIf([](double ratio) { return !std::isfinite(ratio) || ratio <= 0.0; });
        return PhotoCrop(QRectF(0.0, 0.0, 1.0, 1.0), turns, ratios);
    }
    const double left = std::clamp(edges[0], 0.0, 1.0);
    const double top = std::clamp(edges[1], 0.0, 1.0);
    const double right = std::clamp(edges[2], 0.0, 1.0);
    const double bottom = std::clamp(edges[3], 0.0, 1.0);
    // Area is tested after clamping, so edges equal once clamped are rejected.
    if (right <= left || bottom <= top) {
        fail(error, QStringLiteral("crop rectangle \"%1\" has no area").arg(rectText));
        return std::nullopt;
    }
    return PhotoCrop(QRectF(QPointF(left, top), QPointF(right, bottom)), turns);
}

double PhotoCrop::shownRatio(const QSize &size) const {
    // As the crop screen picks it: single precision, the nearest ratio, of equally near
    // ones the later in the list.
    const bool sideways = m_quarterTurns % 2 != 0;
    // Only reached with a non-empty ratio list. For one or three turns the shown ratio is height
    // over width of the stored photo.
    const float photo = sideways ? float(size.height()) / float(size.width())
                                 : float(size.width()) / float(size.height());
    float chosen = float(m_coverRatios.first());
    float distance = std::abs(chosen - photo);
    for (const double listed : m_coverRatios) {
        const float ratio = float(listed);
        // Using <= lets a later ratio win a tie.
        if (std::abs(ratio - photo) <= distance) {
            chosen = ratio;
            distance = std::abs(ratio - photo);
        }
    }
    return chosen;
}

QRectF PhotoCrop::fractions(const QSize &size) const {
    if (m_coverRatios.isEmpty() || size.isEmpty())
        return m_fractions;
    // The frame is drawn on the turned photo; the cut is made before the turn.
    const double shown = shownRatio(size);
    // Converts the shown ratio back to stored orientation, because the cut is made before the
    // turn.
    const double cover = m_quarterTurns % 2 != 0 ? 1.0 / shown : shown;
    const double photo = double(size.width()) / size.height();
    // A 4000x3000 photo (ratio 1.333) with cover 1.0 gives across 0.75 and down 1, so the cut is
    // (0.125, 0, 0.75, 1).
    const double across = std::min(1.0, cover / photo);
    const double down = std::min(1.0, photo / cover);
    return QRectF((1.0 - across) / 2, (1.0 - down) / 2, across, down);
}

QRect PhotoCrop::pixelRect(const QSize &size) const {
    const QRectF cut = fractions(size);
    const int w = size.width();
    const int h = size.height();
    // Clamping keeps left and top inside the photo, and right and bottom at least one past them.
    // With width 100, a cut from 0.004 to 0.006 rounds to 0 and 1 and stays one pixel wide.
    int left = std::clamp(int(std::lround(cut.left() * w)), 0, std::max(0, w - 1));
    int top = std::clamp(int(std::lround(cut.top() * h)), 0, std::max(0, h - 1));
    int right = std::clamp(int(std::lround(cut.right() * w)), left + 1, std::max(1, w));
    int bottom = std::clamp(int(std::lround(cut.bottom() * h)), top + 1, std::max(1, h));
    // QRect's two-point constructor is inclusive, hence the minus 1.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QImage PhotoCrop::apply(const QImage &photo, int maxLongerSide, QString *error) const {
    if (photo.isNull() || photo.width() <= 0 || photo.height() <= 0) {
        fail(error, QStringLiteral("the photo is empty or could not be decoded"));
        return {};
    }
    // Cutting first means only the cut is converted.
    QImage cut = ImageKernels::toRgb32(photo.copy(pixelRect(photo.size())));
    // Only shrinks: a cut already within the limit is left at its size.
    if (maxLongerSide > 0 && std::max(cut.width(), cut.height()) > maxLongerSide)
        cut = ImageKernels::scaledToLongerSide(cut, maxLongerSide);
    if (m_quarterTurns == 0)
        return cut;
    // With y pointing down, a positive angle turns the picture clockwise on screen.
    return cut.transformed(QTransform().rotate(90.0 * m_quarterTurns));
}

} // namespace kelvoservice
