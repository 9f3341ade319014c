/*
 * Shows an alert as a box centred over a translucent cover on a host window, or alone in a window
 * of its own when there is no host. show() builds the cover and box, records the alert in
 * g_visible and installs event filters: one on the host, so a resize lays the box out again, and
 * one on the application for keys, which only the newest alert answers. A tap, Return or Escape
 * goes through dismissWithClickedButtonIndex(), which closes the alert, schedules its deletion and
 * then runs the callback. A destroyed cover makes the alert delete itself without calling back.
 */
#include "AlertView.h"

#include "Application.h"
#include "DoubleClickFilter.h"
#include "Window.h"
#include "WrappingLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextBoundaryFinder>

namespace platform {

namespace {

// Between the box and the window's top and bottom edges.
constexpr int kWindowMargin = 20;
// A text is shown up to this many characters, its middle left out beyond: laying out a huge
// one (an address of a hundred kilobytes) would stall the window, and no one reads it all.
constexpr qsizetype kShownCharacters = 2000;

// Keeps the first and last 1000 characters around an ellipsis. For a 5000-character text it keeps
// 0 to 999 and 4000 to 4999; a cut that splits a grapheme moves so the kept parts shrink.
QString shownText(const QString &text) {
    if (text.size() <= kShownCharacters)
        return text;
    const qsizetype half = kShownCharacters / 2;
    // Cut between whole characters as the reader sees them: a half of a surrogate pair or a
    // letter torn from its accent would show as garbage.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(half);
    const qsizetype headEnd = characters.isAtBoundary() ? half : characters.toPreviousBoundary();
    characters.setPosition(text.size() - half);
    const qsizetype tailStart =
        characters.isAtBoundary() ? text.size() - half : characters.toNextBoundary();
    return text.left(headEnd) + QChar(0x2026) + text.mid(tailStart);
}

// The alerts on show, in the order they were shown; the last one is the one keys reach.
QList<QPointer<AlertView>> g_visible;

QLabel *makeLabel(const QString &text, QWidget *parent, bool bold) {
    auto *label = new WrappingLabel(shownText(text), parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles)
    : m_title(title), m_message(message) {
    // A null title means no cancel button, but an empty non-null one still adds one. The cancel
    // button, when present, is always index 0.
    if (!cancelButtonTitle.isNull()) {
        m_cancelIndex = 0;
        m_buttonTitles.append(cancelButtonTitle);
    }
    m_buttonTitles.append(otherButtonTitles);
}

// An alert still on show is taken off it here, with its filters and cover, and no callback runs.
AlertView::~AlertView() {
    close();
}

int AlertView::addButtonWithTitle(const QString &title) {
    // Buttons are built once in show(), so a later title would get no widget.
    if (m_shown) {
        qWarning("AlertView: buttons cannot be added once the alert shows");
        return -1;
    }
    m_buttonTitles.append(title);
    return int(m_buttonTitles.size()) - 1;
}

void AlertView::show() {
    if (m_shown)
        return;
    m_shown = true;
    // With neither a key nor an active window, host stays null and the cover becomes a top-level
    // window: white instead of dimmed, and titled with the alert's title.
    QWidget *host = Application::shared().keyWindow();
    if (!host)
        host = QApplication::activeWindow();

    // The dimmed cover takes every tap meant for the screen below.
    auto *overlay = new QWidget(host);
    overlay->setAttribute(Qt::WA_NoMousePropagation);
    overlay->setAutoFillBackground(true);
    QPalette palette = overlay->palette();
    palette.setColor(QPalette::Window, host ? QColor(0, 0, 0, 102) : QColor(Qt::white));
    overlay->setPalette(palette);
    if (!host)
        overlay->setWindowTitle(m_title);
    m_overlay = overlay;
    m_panel = buildPanel(overlay);
    if (host)
        host->installEventFilter(this);
    // Return and Escape answer the alert wherever the window's focus is.
    qApp->installEventFilter(this);
    // A window that goes takes its alerts with it; they close without an answer.
    connect(overlay, &QObject::destroyed, this, [this] {
        if (g_visible.removeAll(this) > 0)
            deleteLater();
    });
    // Appended before layout and show, so this alert is at once the newest and takes keys from
    // older ones.
    g_visible.append(this);
    layoutOverlay();
    overlay->show();
    if (host)
        overlay->raise();
}

QWidget *AlertView::buildPanel(QWidget *parent) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("alertPanel"));
    panel->setStyleSheet(QStringLiteral("#alertPanel { background: white; border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 8);
    if (!m_title.isEmpty() || !m_message.isEmpty()) {
        // Texts taller than the window leaves room for scroll inside the box, above the
        // buttons, which always show.
        auto *texts = new QWidget;
        auto *textsLayout = new QVBoxLayout(texts);
        textsLayout->setContentsMargins(0, 0, 0, 0);
        if (!m_title.isEmpty())
            textsLayout->addWidget(makeLabel(m_title, texts, true));
        if (!m_message.isEmpty())
            textsLayout->addWidget(makeLabel(m_message, texts, false));
        auto *scroll = new QScrollArea(panel);
        scroll->setObjectName(QStringLiteral("alertTexts"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(texts);
        scroll->viewport()->setAutoFillBackground(false);
        texts->setAutoFillBackground(false);
        layout->addWidget(scroll);
        m_texts = scroll;
    }

    // Two buttons side by side, more stacked with the cancel button last.
    QBoxLayout *row =
        m_buttonTitles.size() == 2 ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    layout->addLayout(row);
    // With two buttons the order is by index, so the cancel button sits on the left. Otherwise it
    // moves to the bottom: a cancel button and two others show as 1, 2, 0.
    QList<int> order;
    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        if (i != m_cancelIndex || m_buttonTitles.size() == 2)
            order.append(i);
    }
    if (m_cancelIndex >= 0 && m_buttonTitles.size() != 2)
        order.append(m_cancelIndex);
    // One null per title, so m_buttons stays indexed by button index while the buttons are made in
    // display order.
    for (int i = 0; i < m_buttonTitles.size(); ++i)
        m_buttons.append(nullptr);
    for (int index : std::as_const(order)) {
        auto *button = new QPushButton(m_buttonTitles[index], panel);
        // Without auto-default, focus moving between buttons leaves the default button alone;
        // keyEvent() handles Return itself.
        button->setAutoDefault(false);
        button->setDefault(index == preferredButtonIndex());
        QFont font = button->font();
        font.setBold(index == m_cancelIndex);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this,
                [this, index] { dismissWithClickedButtonIndex(index); });
        row->addWidget(button);
        m_buttons[index] = button;
    }
    return panel;
}

void AlertView::layoutOverlay() {
    QWidget *overlay = m_overlay;
    QWidget *panelWidget = m_panel;
    if (!overlay || !panelWidget)
        return;
    QWidget *host = overlay->parentWidget();
    const QScreen *screen = overlay->screen();
    // The room is the host's height, else the screen's available height, else effectively
    // unbounded, less a margin at top and bottom. A 440-point host leaves 400.
    const int room = (host     ? host->height()
                      : screen ? screen->availableGeometry().height()
                               : QWIDGETSIZE_MAX) -
                     2 * kWindowMargin;
    QLayout *layout = panelWidget->layout();
    QScrollArea *texts = m_texts;
    int textsHeight = 0;
    if (texts) {
        const QMargins margins = layout->contentsMargins();
        // The texts are first fixed at their full height for the 238 points inside the margins, so
        // the box is measured as if nothing scrolled.
        textsHeight =
            texts->widget()->heightForWidth(panelWidth - margins.left() - margins.right());
        texts->setFixedHeight(textsHeight);
    }
    const auto panelHeight = [layout] {
        layout->invalidate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(panelWidth)
                                           : layout->totalSizeHint().height();
    };
    // panelHeight() invalidates the layout first, so it reflects the fixed height just set.
    int height = panelHeight();
    const bool scrolls = height > room && texts;
    // Set outright: a scroll bar that showed while the box was still unsized would stay.
    if (texts)
        texts->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls) {
        // The texts shrink by exactly the overflow. A 600-point box in a 400-point room, with
        // 520-point texts, gets 320-point texts and a box of about 400. The texts stop at 0, so
        // buttons taller than the room still overflow.
        texts->setFixedHeight(std::max(0, textsHeight - (height - room)));
        height = panelHeight();
    }
    const QSize panel(panelWidth, height);
    // A window of its own is the box plus 20 on each side. A cover on a host spans the whole host.
    const QSize area = host ? host->size() : panel + QSize(40, 40);
    if (host)
        overlay->setGeometry(QRect(QPoint(0, 0), area));
    else
        overlay->resize(area);
    panelWidget->setGeometry(QRect(
        QPoint((area.width() - panel.width()) / 2, (area.height() - panel.height()) / 2), panel));
}

// Since the cancel button is index 0, this answers 1 whenever another button exists.
int AlertView::preferredButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i) {
        if (i != m_cancelIndex)
            return i;
    }
    return m_cancelIndex;
}

bool AlertView::eventFilter(QObject *watched, QEvent *event) {
    const QWidget *overlay = m_overlay;
    if (overlay && watched == overlay->parentWidget() && event->type() == QEvent::Resize)
        layoutOverlay();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
        event->type() == QEvent::ShortcutOverride)
        return keyEvent(watched, static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool AlertView::keyEvent(QObject *watched, QKeyEvent *event) {
    // Only the newest alert answers, and only keys meant for its own window.
    const auto *target = qobject_cast<QWidget *>(watched);
    const QWidget *overlay = m_overlay;
    if (!target || !overlay || target->window() != overlay->window() || g_visible.isEmpty() ||
        g_visible.constLast() != this)
        return false;
    int index = -1;
    // Only keys without modifiers count; the keypad flag is ignored, so the keypad's Enter works
    // too.
    if (!(event->modifiers() & ~Qt::KeypadModifier)) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            index = preferredButtonIndex();
        else if (event->key() == Qt::Key_Escape)
            index = m_cancelIndex;
    }
    // Escape without a cancel button leaves index at -1 and falls to the rule for other keys. That
    // rule lets shortcut checks and keys for the cover's own widgets through and eats the rest.
    if (index >= 0) {
        // Taken as a key press, not as a shortcut of the screen below.
        event->accept();
        // Only a first, non-repeated press dismisses. The shortcut check and any repeat are still
        // taken, so the screen below never sees the key.
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            dismissWithClickedButtonIndex(index);
        return true;
    }
    // As with taps, other keys never reach the screen below.
    return event->type() != QEvent::ShortcutOverride && target != overlay &&
           !overlay->isAncestorOf(target);
}

bool AlertView::isVisible() const {
    return g_visible.contains(this);
}

bool AlertView::close() {
    // False for an alert never shown or already closed, so every later close or dismissal does
    // nothing.
    if (g_visible.removeAll(this) == 0)
        return false;
    DoubleClickFilter::noteAction();
    qApp->removeEventFilter(this);
    if (QWidget *overlay = m_overlay) {
        disconnect(overlay, &QObject::destroyed, this, nullptr);
        if (QWidget *host = overlay->parentWidget())
            host->removeEventFilter(this);
        overlay->hide();
        // The tapped button is still sending its click.
        overlay->deleteLater();
    }
    return true;
}

void AlertView::dismissWithClickedButtonIndex(int index) {
    // A second tap, or a key after a tap, finds the alert closed and gets no callback. The index
    // is not checked against the buttons.
    if (!close())
        return;
    // Copied before deleteLater(), which waits for the event loop. The callback therefore runs on
    // a closed alert that isVisible() and visibleAlerts() no longer report.
    const Callback callback = m_callback;
    deleteLater();
    if (callback)
        callback(index);
}

QPushButton *AlertView::button(int index) const {
    // value() answers null for an index out of range.
    return isVisible() ? m_buttons.value(index) : nullptr;
}

QPushButton *AlertView::buttonWithTitle(const QString &title) const {
    // With duplicate titles the first index wins.
    const int index = int(m_buttonTitles.indexOf(title));
    return index < 0 ? nullptr : button(index);
}

bool AlertView::tapButton(int index) {
    QPushButton *target = button(index);
    if (!target)
        return false;
    // click() emits clicked, which runs dismissWithClickedButtonIndex() and the callback before
    // this returns.
    target->click();
    return true;
}

bool AlertView::tapButton(const QString &title) {
    QPushButton *target = buttonWithTitle(title);
    if (!target)
        return false;
    target->click();
    return true;
}

QList<AlertView *> AlertView::visibleAlerts() {
    QList<AlertView *> alerts;
    for (const QPointer<AlertView> &alert : std::as_const(g_visible)) {
        // Entries whose alert is gone read as null and are left out.
        if (alert)
            alerts.append(alert);
    }
    return alerts;
}

} // namespace platform
