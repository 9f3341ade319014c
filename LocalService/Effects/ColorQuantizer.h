#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include <vector>

namespace kelvoservice {

// A palette of at most 256 colours for a set of images, by median cut over their colours
// (counted at 5 bits a channel), and a table that maps every colour to its nearest entry.
class ColorQuantizer {
public:
    explicit ColorQuantizer(const QList<QImage> &images, int maxColors = 256);

    const QList<QRgb> &palette() const { return m_palette; }
    // Index of the palette entry nearest to `rgb` (to 5 bits a channel).
    quint8 indexOf(QRgb rgb) const { return m_lookup[key(rgb)]; }

private:
    static int key(QRgb rgb) {
        return ((qRed(rgb) >> 3) << 10) | ((qGreen(rgb) >> 3) << 5) | (qBlue(rgb) >> 3);
    }

    QList<QRgb> m_palette;
    std::vector<quint8> m_lookup;
};

} // namespace kelvoservice
