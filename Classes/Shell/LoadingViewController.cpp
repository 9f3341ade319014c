/*
 * Builds the loading overlay's view by hand: a clear full-size widget holding a fixed-size,
 * rounded dark panel with a large white spinner above a centred white caption. The panel sits at
 * the middle of the view, moved down by the caption offset. It is placed again when the offset
 * changes, when the view loads, and on each resize of the view, seen through an event filter on
 * the view. Calls made before the view loads are kept or dropped: the text is stored and given to
 * the label when it is made, while start and stop do nothing.
 */
#include "LoadingViewController.h"

#include "Platform/Core/Device.h"
#include "Platform/Core/UserDefaults.h"
#include "Platform/UI/ActivityIndicator.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QSize captionViewSize() {
    // Panel size: 240 by 150 on the tablet, 170 by 110 elsewhere; the layout then fits the spinner
    // and caption inside it.
    return platform::Device::isPad() ? QSize(240, 150) : QSize(170, 110);
}

} // namespace

LoadingViewController::LoadingViewController() = default;

LoadingViewController::~LoadingViewController() = default;

platform::ActivityIndicator *LoadingViewController::activityIndicator() const {
    return m_activityIndicator;
}

QLabel *LoadingViewController::lblLoading() const {
    return m_lblLoading;
}

void LoadingViewController::setLoadingText(const QString &text) {
    m_loadingText = text;
    // Before the view loads the label is null, so only the stored text changes; loadView later
    // builds the label from it.
    if (QLabel *label = m_lblLoading)
        label->setText(text);
}

void LoadingViewController::setCaptionViewOffset(int offset) {
    m_captionViewOffset = offset;
    layoutCaptionView();
}

void LoadingViewController::startLoading() {
    // The indicator is null until loadView runs, so starting or stopping before then has no
    // effect.
    if (platform::ActivityIndicator *indicator = m_activityIndicator)
        indicator->startAnimating();
}

void LoadingViewController::stopLoading() {
    if (platform::ActivityIndicator *indicator = m_activityIndicator)
        indicator->stopAnimating();
}

void LoadingViewController::loadView() {
    // The view itself is clear; it still takes every tap, so the screen under it rests.
    auto *view = new QWidget;
    auto *panel = new QWidget(view);
    panel->setObjectName(QStringLiteral("captionView"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral(
        "#captionView { background-color: rgba(0, 0, 0, 170); border-radius: 12px; }"));
    panel->resize(captionViewSize());

    auto *indicator =
        new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge, panel);
    auto *label = new QLabel(m_loadingText, panel);
    label->setObjectName(QStringLiteral("lblLoading"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(platform::Device::isPad() ? 20 : 17);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 16, 12, 14);
    layout->setSpacing(10);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);
    layout->addWidget(label);

    // Kept as guarded pointers, so they read as null once Qt deletes the widgets with the view.
    m_activityIndicator = indicator;
    m_lblLoading = label;
    m_captionView = panel;
    view->installEventFilter(this);
    setView(view);
}

void LoadingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const QVariantList languages =
        platform::UserDefaults::standard().arrayForKey(QStringLiteral("AppleLanguages"));
    // When the first preferred language is French, a 16-pixel light font replaces the 17 or 20
    // pixel one that loadView set.
    if (!languages.isEmpty() && languages.first().toString() == QLatin1String("fr")) {
        QFont font(QStringLiteral("Helvetica"));
        font.setPixelSize(16);
        font.setWeight(QFont::Light);
        if (QLabel *label = m_lblLoading)
            label->setFont(font);
    }
    layoutCaptionView();
}

bool LoadingViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view())
        layoutCaptionView();
    return ViewController::eventFilter(watched, event);
}

void LoadingViewController::layoutCaptionView() {
    QWidget *panel = m_captionView;
    // Before the view loads there is nothing to place, so an early setCaptionViewOffset only
    // stores the offset.
    if (!panel || !isViewLoaded())
        return;
    const QRect bounds = view()->rect();
    const QSize size = panel->size();
    // Example: a 320 by 480 view with the 170 by 110 phone panel and offset 20 gives (150 / 2, 370
    // / 2 + 20), so the panel goes to (75, 205).
    panel->move((bounds.width() - size.width()) / 2,
                (bounds.height() - size.height()) / 2 + m_captionViewOffset);
}
