#pragma once

#include "UI/CollectionReusableView.h"

#include <QString>

class QLabel;

namespace platform {
class ImageView;
} // namespace platform

// The tablet template grid's header for the premium group: a banner for the interface
// orientation, the group's title and the premium description. The banner follows every turn
// of the device.
class DeluxeCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit DeluxeCollectionReusableView(QWidget *parent = nullptr);
    ~DeluxeCollectionReusableView() override;

    QString groupTitle() const { return m_groupTitle; }
    void setGroupTitle(const QString &title);
    // The banner of the status bar's orientation: portrait, else landscape.
    void updateImage();
    // The bundle name of the banner shown.
    QString bannerName() const { return m_bannerName; }

    platform::ImageView *imageView() const { return m_imageView; }
    QLabel *groupLabel() const { return m_groupLabel; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

    void prepareForReuse() override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_groupTitle;
    QString m_bannerName;
    platform::ImageView *m_imageView = nullptr;
    QLabel *m_groupLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
};
