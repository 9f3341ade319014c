#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// One photo's crop: the size of the photo as stored, the chosen rectangle in the turned
// photo as shown, and the turn in quarter turns clockwise (0 to 3).
class CropData {
public:
    QSizeF imageSize() const { return m_imageSize; }
    void setImageSize(const QSizeF &size) { m_imageSize = size; }
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect) { m_cropRect = rect; }
    qint32 rotationAngle() const { return m_rotationAngle; }
    void setRotationAngle(qint32 angle) { m_rotationAngle = angle; }

    // "(left,top,right,bottom)" as fractions of the unturned photo, the turn undone; a turn
    // outside 0 to 3 counts as 0. A photo without a size gives the zero rectangle, never a
    // division by zero.
    QString description() const;

    // The orientation code of Utility::rotatedImage that shows a photo turned `quarterTurns`
    // times clockwise; upright for a count outside 0 to 3.
    static qint64 drawingOrientation(qint32 quarterTurns);

private:
    QSizeF m_imageSize;
    QRectF m_cropRect;
    qint32 m_rotationAngle = 0;
};
