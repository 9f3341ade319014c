#pragma once

#include "Platform/UI/CollectionReusableView.h"

#include <QString>

class QLabel;

namespace platform {
class ImageView;
} // namespace platform

// The header of the tablet's template grid for the premium group: a banner that follows the
// interface orientation, the group's title and the premium description.
class DeluxeCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static const QString reuseIdentifier;
    static constexpr int headerHeight = 129;

    explicit DeluxeCollectionReusableView(QWidget *parent = nullptr);
    ~DeluxeCollectionReusableView() override;

    QString groupTitle() const { return m_groupTitle; }
    // Shows the title as it is, and the localized premium description.
    void setGroupTitle(const QString &title);
    // The portrait banner while the interface stands upright or upside down, else the landscape
    // one.
    void updateImage();
    // The banner's bundle name for an orientation (Application::Orientation, 0 for none).
    static QString bannerNameForOrientation(int orientation);

    void prepareForReuse() override;

    platform::ImageView *imageView() const { return m_imageView; }
    QLabel *groupLabel() const { return m_groupLabel; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_groupTitle;
    platform::ImageView *m_imageView;
    QLabel *m_groupLabel;
    QLabel *m_descriptionLabel;
};
