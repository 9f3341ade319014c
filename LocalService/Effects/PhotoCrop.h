#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace kelvoservice {

// One photo's crop as a task carries it: a rectangle "(left,top,right,bottom)" in fractions
// of the photo as stored (before any turn) and a clockwise turn in degrees, a multiple of 90.
// The crop is cut first, then turned, so the fractions never depend on the turn.
class PhotoCrop {
public:
    // The whole photo, upright.
    PhotoCrop() = default;

    // Reads a task's rectangle text and rotation. An empty text means the whole photo. The
    // zero rectangle "(0,0,0,0)" is a photo the user never framed: it is cut, centred, as the
    // crop screen would frame it, by the one of `coverRatios` (width / height, as listed)
    // nearest the photo's own ratio as shown after the turn, or kept whole without ratios.
    // Answers nothing, with `error` set, for text that is not four numbers, any other
    // rectangle without area or outside 0..1, or a rotation that is not a whole number of
    // quarter turns.
    static std::optional<PhotoCrop> fromTask(const QString &rectText, double rotationDegrees,
                                             QString *error = nullptr,
                                             const QList<double> &coverRatios = {});

    // The cut in fractions of a photo of `size`; only a never-framed photo's depends on it.
    QRectF fractions(const QSize &size = QSize()) const;
    int quarterTurns() const { return m_quarterTurns; }

    // The cropped, turned RGB32 photo. When `maxLongerSide` is above 0 the cut is shrunk
    // (never enlarged) to that longer side before it is turned. A null photo gives a null
    // image and `error`.
    QImage apply(const QImage &photo, int maxLongerSide = 0, QString *error = nullptr) const;
    // The pixel rectangle of the cut in a photo of `size`, at least one pixel each way.
    QRect pixelRect(const QSize &size) const;

private:
    PhotoCrop(const QRectF &fractions, int quarterTurns, const QList<double> &coverRatios = {});
    // The listed ratio the crop screen opens a photo of `size` at, in turned terms.
    double shownRatio(const QSize &size) const;

    QRectF m_fractions{0.0, 0.0, 1.0, 1.0};
    int m_quarterTurns = 0;
    // Not empty for a never-framed photo: the ratios its centred cut is chosen from.
    QList<double> m_coverRatios;
};

} // namespace kelvoservice
