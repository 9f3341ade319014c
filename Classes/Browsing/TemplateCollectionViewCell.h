#pragma once

#include "UI/CollectionViewCell.h"

#include <QSizeF>
#include <QString>

class QLabel;

namespace platform {
class ActivityIndicator;
} // namespace platform

// A catalogue template's tile: its preview (loaded by title), the title, the animation and
// face-detection icons and the "new" badge. Each image label keeps the bundle file it shows
// in its "imageName" property (empty when cleared).
class TemplateCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT

public:
    static const QString reuseIdentifier;

    explicit TemplateCollectionViewCell(QWidget *parent = nullptr);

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

    // Computed at the first call and kept for the life of the process.
    static QSizeF cellSize();

    QLabel *label() const { return m_label; }
    QLabel *preview() const { return m_preview; }
    platform::ActivityIndicator *loadActivity() const { return m_loadActivity; }
    QLabel *topCornerImage() const { return m_topCornerImage; }
    QLabel *bottomCornerImage() const { return m_bottomCornerImage; }
    QLabel *secondBottomCornerImage() const { return m_secondBottomCornerImage; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContents();

    QString m_title;
    int m_templateType = 0;
    int m_templateState = 0;
    QLabel *m_label;
    QLabel *m_preview;
    platform::ActivityIndicator *m_loadActivity;
    QLabel *m_topCornerImage;
    QLabel *m_bottomCornerImage;
    QLabel *m_secondBottomCornerImage;
};
