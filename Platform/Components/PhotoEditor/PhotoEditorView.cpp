/*
 * Lays out the editor's screen as a top bar, the canvas and a bottom bar. The top bar holds Cancel
 * on the left, the title in the middle, and Undo and Done on the right. The bottom bar shows
 * either the tool strip or one tool's panel. showPanel and showTools switch between the strip and
 * a panel. The view owns the panel through a QPointer and deletes it on each switch. centrePanel
 * narrows the bottom bar's margins to keep a panel in the middle, and it runs again on every
 * resize.
 */
#include "PhotoEditorView.h"

#include "PhotoEditCanvas.h"
#include "PhotoEditPanel.h"
#include "PhotoEditStrip.h"
#include "PhotoEditorIcons.h"
#include "PhotoEditorStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

namespace {

constexpr int barHeight = 50;
// Each side of the bar is as wide, so the title sits in the middle.
constexpr int barSideWidth = 134;
constexpr int panelWidth = 640;

// The palette's window colour is painted only with auto-fill on, so both are set together.
QWidget *filled(QWidget *widget, const QColor &colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

PhotoEditorView::PhotoEditorView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photoEditor"));
    filled(this, PhotoEditorStyle::background());

    // The bar's fixed height keeps it from sharing the canvas's stretch.
    auto *bar = filled(new QWidget(this), PhotoEditorStyle::bar());
    bar->setObjectName(QStringLiteral("editorBar"));
    bar->setFixedHeight(barHeight);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFont(PhotoEditorStyle::font(16));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent;"
                                         " border: none; padding: 6px 6px; }")
                              .arg(PhotoEditorStyle::text().name()));
    auto *undo = new QToolButton(bar);
    undo->setObjectName(QStringLiteral("undo"));
    undo->setAccessibleName(QStringLiteral("Undo"));
    undo->setIcon(PhotoEditorIcons::undo(PhotoEditorStyle::text()));
    undo->setIconSize(QSize(24, 24));
    undo->setFixedSize(40, 40);
    undo->setAutoRaise(true);
    undo->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    auto *done = new QPushButton(QStringLiteral("Done"), bar);
    done->setObjectName(QStringLiteral("done"));
    done->setFont(PhotoEditorStyle::font(15, true));
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                       " border-radius: 15px; padding: 6px 14px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(PhotoEditorStyle::accent().name(), PhotoEditorStyle::accent().darker(130).name()));
    auto *title = new QLabel(QStringLiteral("Edit"), bar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(PhotoEditorStyle::font(16, true));
    title->setAlignment(Qt::AlignCenter);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, PhotoEditorStyle::text());
    title->setPalette(titlePalette);

    // Both sides are fixed to the same width, so the title's stretch lands in the centre whatever
    // the buttons measure.
    auto *left = new QWidget(bar);
    left->setFixedWidth(barSideWidth);
    auto *leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(6, 0, 0, 0);
    leftLayout->addWidget(cancel);
    leftLayout->addStretch();
    auto *right = new QWidget(bar);
    right->setFixedWidth(barSideWidth);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 10, 0);
    rightLayout->setSpacing(4);
    rightLayout->addStretch();
    rightLayout->addWidget(undo);
    rightLayout->addWidget(done);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(left);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(right);

    m_canvas = new PhotoEditCanvas(this);

    // The bottom bar holds the strip, and the active panel joins its layout beside the hidden
    // strip.
    m_bottom = filled(new QWidget(this), PhotoEditorStyle::bar());
    m_bottom->setObjectName(QStringLiteral("editorBottom"));
    m_tools = new PhotoEditStrip(PhotoEditStripItem::Style::Tool, m_bottom);
    m_tools->setObjectName(QStringLiteral("tools"));
    auto *bottomLayout = new QVBoxLayout(m_bottom);
    bottomLayout->setContentsMargins(0, 6, 0, 10);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(m_tools);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Only the canvas stretches, so the two bars keep their own heights.
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_bottom);

    m_cancel = cancel;
    m_undo = undo;
    m_done = done;
}

PhotoEditPanel *PhotoEditorView::panel() const {
    return m_panel;
}

void PhotoEditorView::showPanel(PhotoEditPanel *panel) {
    // Deleting through the QPointer removes the old panel and its connections; when there is none
    // this deletes null, which does nothing.
    delete m_panel.data();
    m_panel = panel;
    m_tools->hide();
    // The panel is reparented into the bottom bar before joining its layout, then centred for the
    // current width.
    panel->setParent(m_bottom);
    m_bottom->layout()->addWidget(panel);
    centrePanel();
    panel->show();
}

void PhotoEditorView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    centrePanel();
}

void PhotoEditorView::centrePanel() {
    // A wide screen keeps the panel to the middle; the tool strip centres its own items.
    const int side = m_panel ? std::max(0, (width() - panelWidth) / 2) : 0;
    // With a panel, the margins are half the width beyond 640: a width of 1000 gives 180 on each
    // side, and a width of 500 gives 0. With no panel, the side margins are 0.
    m_bottom->layout()->setContentsMargins(side, 6, side, 10);
}

void PhotoEditorView::showTools() {
    // After the delete the QPointer reads null, so centrePanel drops the side margins before the
    // strip shows again.
    delete m_panel.data();
    centrePanel();
    m_tools->show();
}

} // namespace platform
