#pragma once

#include "Platform/UI/CollectionReusableView.h"

#include <QSizeF>
#include <QString>
#include <QVariantMap>

class QLabel;

namespace platform {
class ImageView;
} // namespace platform

// The header of the premium group's template grid: the premium banner, with the group's
// remote description in the user's language over its lower part.
class PlatinumSection : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit PlatinumSection(QWidget *parent = nullptr);

    // The banner's size on this screen, worked out at the first call and kept.
    static QSizeF deluxeSize();
    // The bundle banner for a screen of that size: "-667h" marks the one whose longer side,
    // in whole points, is 667.
    static QString bannerNameForScreen(const QSizeF &screen);
    // The description for the language, else the English one, else empty.
    static QString descriptionFor(const QVariantMap &descriptions, const QString &language);

    platform::ImageView *imageView() const { return m_imageView; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

    // Shows the banner and the description of the remote configuration.
    void awakeFromNib();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::ImageView *m_imageView;
    QLabel *m_descriptionLabel;
};
