#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace platform {
class ActivityIndicator;
class ImageView;
} // namespace platform

// Shows one template's preview by title, filling the view and cropped at its edges, with a
// large white spinner in the middle while the preview loads. A preview that arrives for an
// earlier title is dropped.
class TemplatePreview : public QWidget {
    Q_OBJECT

public:
    explicit TemplatePreview(QWidget *parent = nullptr);
    explicit TemplatePreview(const QRect &frame, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    platform::ImageView *preview() const { return m_preview; }
    platform::ActivityIndicator *downloadIndicator() const { return m_downloadIndicator; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initialize();
    void layoutContents();

    QString m_title;
    platform::ImageView *m_preview = nullptr;
    platform::ActivityIndicator *m_downloadIndicator = nullptr;
};
