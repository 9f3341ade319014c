#pragma once

#include "Platform/UI/CollectionViewCell.h"
#include "Services/LoggedTile.h"

#include <QSizeF>
#include <QString>

#include <memory>

class QLabel;
class Template;
class TileFrame;

namespace platform {
class ActivityIndicator;
class ImageView;
} // namespace platform

// A catalogue template's tile: its preview (loaded by title), the title, the animation and
// face-detection icons and the "new" badge. Each image view keeps the bundle file it shows
// in its "imageName" property (empty when cleared).
class TemplateCollectionViewCell : public platform::CollectionViewCell, public LoggedTile {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit TemplateCollectionViewCell(QWidget *parent = nullptr);

    QString loggedValue() const override { return m_title; }

    QString title() const { return m_title; }
    // Shows the title and loads its preview; a preview that arrives for an earlier title is
    // dropped, so a reused tile never shows another template's image.
    void setTitle(const QString &title);
    int templateType() const { return m_templateType; }
    // 0 no icon, 1 animation, 2 face detection, 3 both.
    void setTemplateType(int type);
    int templateState() const { return m_templateState; }
    // 0 no badge, 3 the "new" badge.
    void setTemplateState(int state);

    // Shows the template: its title and preview, its mode icons and its "new" badge; none
    // clears the tile, so that a reused tile never keeps another template.
    void fillWithTemplate(const std::shared_ptr<Template> &entry);

    // Computed at the first call and kept for the life of the process.
    static QSizeF cellSize();

    QLabel *label() const { return m_label; }
    // The preview fills its square whatever the image's shape, cropped at the edges.
    platform::ImageView *preview() const { return m_preview; }
    platform::ActivityIndicator *loadActivity() const { return m_loadActivity; }
    platform::ImageView *topCornerImage() const { return m_topCornerImage; }
    platform::ImageView *bottomCornerImage() const { return m_bottomCornerImage; }
    platform::ImageView *secondBottomCornerImage() const { return m_secondBottomCornerImage; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContents();

    QString m_title;
    int m_templateType = 0;
    int m_templateState = 0;
    QLabel *m_label;
    // Carries the grey hairline round the preview.
    TileFrame *m_previewFrame;
    platform::ImageView *m_preview;
    platform::ActivityIndicator *m_loadActivity;
    platform::ImageView *m_topCornerImage;
    platform::ImageView *m_bottomCornerImage;
    platform::ImageView *m_secondBottomCornerImage;
};
