#pragma once

#include "Platform/UI/CollectionViewCell.h"
#include "Services/LoggedTile.h"

#include <QSizeF>
#include <QString>

class QLabel;
class QWidget;
class TileFrame;

namespace platform {
class ImageView;
} // namespace platform

// A catalogue group's tile on the home screen's group page: its preview, title, the counter
// of new templates, the promotion badge and the premium look of the "platinum" group.
class GroupCollectionViewCell : public platform::CollectionViewCell, public LoggedTile {
    Q_OBJECT

public:
    static const QString reuseIdentifier;
    // Every group but "platinum" has this variant.
    static constexpr quint64 kOrdinaryVariant = 1001;

    explicit GroupCollectionViewCell(QWidget *parent = nullptr);

    QString loggedValue() const override { return m_groupName; }

    QString groupName() const { return m_groupName; }
    // Shows the group's preview; "platinum" shows the device's premium variant instead. A
    // preview that arrives for an earlier name is dropped.
    void setGroupName(const QString &name);
    // The whole title; groupTitle() may show it shortened.
    QString titleText() const { return m_titleText; }
    void setTitleText(const QString &text);
    QString counterTitleText() const { return m_counterTitleText; }
    void setCounterTitleText(const QString &text);
    int type() const { return m_type; }
    // 2 no badge, 4 the promotion badge.
    void setType(int type);
    quint64 platinumType() const { return m_platinumType; }
    // 0, 1, 2: premium previews (2 with the gold frame); anything else the plain frame and
    // no premium image.
    void setPlatinumType(quint64 variant);
    // The bundle's premium preview of that variant; empty for the plain frame.
    static QString premiumImageName(quint64 variant);

    // Computed at the first call and kept for the life of the process.
    static QSizeF cellSize();

    // The preview fills its square whatever the image's shape, cropped at the edges.
    platform::ImageView *groupPreview() const { return m_groupPreview; }
    platform::ImageView *badgeImageView() const { return m_badgeImageView; }
    QLabel *groupTitle() const { return m_groupTitle; }
    QLabel *groupCounter() const { return m_groupCounter; }
    TileFrame *frameView() const { return m_frameView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContents();
    // Shows the title, shortened with an ellipsis where it would reach the counter.
    void fitTitle();

    QString m_groupName;
    QString m_titleText;
    QString m_counterTitleText;
    int m_type = 2;
    quint64 m_platinumType = kOrdinaryVariant;
    TileFrame *m_frameView;
    platform::ImageView *m_groupPreview;
    platform::ImageView *m_badgeImageView;
    QLabel *m_groupTitle;
    QLabel *m_groupCounter;
};
