/*
 * Shows one template's preview in a QWidget. Both constructors share initialize, which makes the
 * image view and the spinner, then lays them out. setTitle clears the old image and starts the
 * spinner, then asks the loading manager. The completion runs only while the widget still exists
 * and still holds that title; it stops the spinner and shows the image.
 */
#include "TemplatePreview.h"

#include "Platform/UI/ActivityIndicator.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Processing/ImageLoadingManager.h"

#include <QPointer>

TemplatePreview::TemplatePreview(QWidget *parent) : QWidget(parent) {
    initialize();
}

TemplatePreview::TemplatePreview(const QRect &frame, QWidget *parent) : QWidget(parent) {
    setGeometry(frame);
    initialize();
}

void TemplatePreview::initialize() {
    m_preview = new platform::ImageView(this);
    m_preview->setContentMode(platform::ImageView::ContentMode::ScaleAspectFill);
    m_downloadIndicator =
        new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge, this);
    layoutContents();
}

void TemplatePreview::setTitle(const QString &title) {
    m_title = title;
    // The old image goes at once, so it never shows under a new title while the new preview loads.
    m_preview->setPixmap(QPixmap());
    m_preview->hide();
    m_downloadIndicator->show();
    m_downloadIndicator->startAnimating();
    // The completion may run after this widget is deleted; the guard then reads null.
    QPointer<TemplatePreview> guard(this);
    // Even a preview at hand comes through the completion, on a later turn.
    ImageLoadingManager::defaultManager().loadTemplatePreviewForName(
        title, [guard](const platform::Image &image, const QString &name) {
            TemplatePreview *view = guard.data();
            // The view may show another template by now.
            if (!view || view->m_title != name)
                return;
            view->m_downloadIndicator->stopAnimating();
            view->m_downloadIndicator->hide();
            view->m_preview->show();
            view->m_preview->setPixmap(image.pixmap());
        });
}

void TemplatePreview::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutContents();
}

void TemplatePreview::layoutContents() {
    // The image view fills the whole widget, and the spinner is centred by integer halves: a
    // 37-wide spinner in a 200-wide view sits at x = 100 − 18 = 82.
    m_preview->setGeometry(rect());
    m_downloadIndicator->adjustSize();
    m_downloadIndicator->move(width() / 2 - m_downloadIndicator->width() / 2,
                              height() / 2 - m_downloadIndicator->height() / 2);
}
