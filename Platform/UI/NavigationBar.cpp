/*
 * Rebuilds the bar's child widgets from the top and previous navigation items whenever either item
 * emits changed or a text style changes, then lays them out. Widgets the bar creates (title label,
 * back button, tool buttons) are deleted on each rebuild. Title views and custom views from the
 * items are borrowed: they are reparented into the bar and unparented again on the next rebuild
 * instead of being deleted. Left items are placed from the left edge, right items from the right
 * edge, and the title goes into the space between them. All widget lists hold QPointers, so
 * destroyed widgets are skipped. paintEvent draws only the background and a bottom hairline.
 */
#include "NavigationBar.h"

#include "BackButton.h"
#include "BarButtonItem.h"
#include "NavigationItem.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace platform {

namespace {

constexpr int kMargin = 8;
constexpr int kSpacing = 8;

// A widget's size in the bar: the size its owner gave it, else what it asks for.
QSize placedSize(const QWidget *widget, bool borrowed) {
    // The bar's own setGeometry calls set WA_Resized on its own widgets too. Their size would then
    // freeze at the last placement, so only borrowed widgets are asked for their current size.
    if (borrowed && !widget->size().isEmpty() && widget->testAttribute(Qt::WA_Resized))
        return widget->size();
    return widget->sizeHint();
}

} // namespace

NavigationBar::NavigationBar(QWidget *parent) : QWidget(parent) {
    setFixedHeight(barHeight);
    m_titleFont = font();
    m_titleFont.setBold(true);
}

void NavigationBar::setItems(NavigationItem *top, NavigationItem *previous) {
    // Disconnecting the old items means a change in an item no longer shown does not trigger a
    // rebuild.
    if (m_top)
        disconnect(m_top, nullptr, this, nullptr);
    if (m_previous)
        disconnect(m_previous, nullptr, this, nullptr);
    m_top = top;
    m_previous = previous;
    if (top)
        connect(top, &NavigationItem::changed, this, &NavigationBar::rebuild);
    if (previous)
        connect(previous, &NavigationItem::changed, this, &NavigationBar::rebuild);
    rebuild();
}

void NavigationBar::setBarTintColor(const QColor &color) {
    m_barTintColor = color;
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap &image) {
    m_backgroundImage = image;
    update();
}

void NavigationBar::setTintColor(const QColor &color) {
    m_tintColor = color;
    rebuild();
}

void NavigationBar::setTitleFont(const QFont &font) {
    m_titleFont = font;
    rebuild();
}

void NavigationBar::setTitleColor(const QColor &color) {
    m_titleColor = color;
    rebuild();
}

QAbstractButton *NavigationBar::backButton() const {
    return m_back;
}

QAbstractButton *NavigationBar::buttonForItem(const BarButtonItem *item) const {
    for (const auto &[owner, button] : m_buttons) {
        if (owner == item && !button.isNull())
            return button.data();
    }
    return nullptr;
}

QLabel *NavigationBar::titleLabel() const {
    // A borrowed title view that happens to be a QLabel is not reported as the title label.
    return m_borrowed.contains(m_title) ? nullptr : qobject_cast<QLabel *>(m_title.data());
}

QSize NavigationBar::sizeHint() const {
    // The width of 320 is only a preference. The height matches the fixed height set in the
    // constructor.
    return QSize(320, barHeight);
}

void NavigationBar::rebuild() {
    // Own widgets may be the sender of the tap that led here: delete them later.
    for (const QPointer<QWidget> &borrowed : std::as_const(m_borrowed)) {
        QWidget *widget = borrowed;
        // A borrowed widget is only unparented if it is still the bar's child. One its owner has
        // already moved elsewhere is left alone.
        if (widget && widget->parentWidget() == this) {
            widget->hide();
            // The widget is handed back to its item without being deleted.
            widget->setParent(nullptr);
        }
    }
    // Borrowed widgets were unparented just above, so what remains as a direct child was created
    // by the bar.
    for (QWidget *own : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!m_borrowed.contains(own)) {
            own->hide();
            own->deleteLater();
        }
    }
    // deleteLater keeps the old QPointers non-null until the event loop runs, so the lists and
    // pointers are cleared here explicitly.
    m_borrowed.clear();
    m_buttons.clear();
    m_left.clear();
    m_right.clear();
    m_back = nullptr;
    m_title = nullptr;

    NavigationItem *top = m_top;
    NavigationItem *previous = m_previous;
    if (top) {
        if (QWidget *view = top->titleView()) {
            borrow(view);
            m_title = view;
        } else {
            auto *label = new QLabel(top->title(), this);
            label->setFont(m_titleFont);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, m_titleColor);
            label->setPalette(palette);
            label->show();
            m_title = label;
        }
        // Example: with left items and leftItemsSupplementBackButton false, the left items take
        // the back button's place. With it true, both are shown and the back button comes first.
        const bool leftReplacesBack =
            !top->leftBarButtonItems().isEmpty() && !top->leftItemsSupplementBackButton();
        if (previous && !top->hidesBackButton() && !leftReplacesBack) {
            const auto backItem = previous->backBarButtonItem();
            // The order of preference is the back item's title (even an empty one), then the
            // previous item's title, then "Back" when the previous title is empty.
            QString text = backItem ? backItem->title() : previous->title();
            if (!backItem && text.isEmpty())
                text = tr("Back");
            auto *back = new BackButton(text.trimmed(), this);
            QPalette palette = back->palette();
            palette.setColor(QPalette::ButtonText, m_tintColor);
            back->setPalette(palette);
            back->show();
            connect(back, &QAbstractButton::clicked, this, &NavigationBar::backTapped);
            m_back = back;
        }
        // Null items are skipped, so a list with gaps still lays out.
        for (const auto &item : top->leftBarButtonItems()) {
            if (item)
                m_left.append(widgetFor(item));
        }
        for (const auto &item : top->rightBarButtonItems()) {
            if (item)
                m_right.append(widgetFor(item));
        }
    }
    layoutContents();
    update();
}

QWidget *NavigationBar::widgetFor(const std::shared_ptr<BarButtonItem> &item) {
    // A custom view gets no entry in m_buttons, so buttonForItem returns null for its item.
    if (QWidget *custom = item->customView()) {
        borrow(custom);
        custom->setVisible(!item->isHidden());
        return custom;
    }
    QToolButton *button = makeButton();
    button->setText(item->title());
    if (!item->image().isNull()) {
        button->setIcon(QIcon(item->image()));
        // The icon is sized in device-independent pixels: a 48x48 pixmap at ratio 2 shows at
        // 24x24.
        button->setIconSize(item->image().deviceIndependentSize().toSize());
        button->setToolButtonStyle(item->title().isEmpty() ? Qt::ToolButtonIconOnly
                                                           : Qt::ToolButtonTextBesideIcon);
    }
    button->setEnabled(item->isEnabled());
    // The receiver is the item object itself, so Qt drops the connection if the item is destroyed.
    connect(button, &QAbstractButton::clicked, item.get(), &BarButtonItem::trigger);
    button->setVisible(!item->isHidden());
    // The raw item pointer serves only as a lookup key for buttonForItem.
    m_buttons.append({item.get(), button});
    return button;
}

QToolButton *NavigationBar::makeButton() {
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, m_tintColor);
    button->setPalette(palette);
    // No raised panel under the pointer: the style's light panel hid the tinted title.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background: transparent; padding: 2px; }"
        "QToolButton:pressed { background: rgba(255, 255, 255, 60); border-radius: 4px; }"));
    button->show();
    return button;
}

void NavigationBar::borrow(QWidget *widget) {
    widget->setParent(this);
    // Qt hides a widget whose parent changes, so it has to be shown again.
    widget->show();
    m_borrowed.append(widget);
}

void NavigationBar::layoutContents() {
    // place returns the width it used, so the callers can advance their running edge.
    const auto place = [this](QWidget *widget, int x) {
        const QSize size = placedSize(widget, m_borrowed.contains(widget));
        widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        return size.width();
    };
    int left = kMargin;
    // The back button's own inset keeps its chevron off the edge; its whole height takes taps.
    if (QWidget *back = m_back) {
        const QSize size = back->sizeHint();
        // Example: a sizeHint of 70x30 gives geometry (0, 0, 70, 44), and the left items start at
        // 78.
        back->setGeometry(0, 0, size.width(), std::max(size.height(), height()));
        left = size.width() + kSpacing;
    }
    for (const QPointer<QWidget> &item : std::as_const(m_left)) {
        if (QWidget *widget = item)
            left += place(widget, left) + kSpacing;
    }
    int right = width() - kMargin;
    // Right items are placed in list order from the right edge inwards, so the first item ends up
    // rightmost.
    for (const QPointer<QWidget> &item : std::as_const(m_right)) {
        if (QWidget *widget = item) {
            right -= placedSize(widget, m_borrowed.contains(widget)).width();
            place(widget, right);
            right -= kSpacing;
        }
    }
    QWidget *title = m_title;
    if (!title)
        return;
    // Centred on the bar when the buttons leave room, else in the middle of what is left.
    const QSize wanted = placedSize(title, m_borrowed.contains(title));
    const int room = std::max(0, right - left);
    const int titleWidth = std::min(wanted.width(), room);
    const int centred = (width() - titleWidth) / 2;
    // Example: width 320, left 78, right 260, title wanting 100: room is 182, the centred x of 110
    // lies within [78, 160], so the title is truly centred. If the title wants 300, its width
    // becomes 182 and the clamp gives x = 78.
    const int x = std::clamp(centred, left, std::max(left, right - titleWidth));
    const int titleHeight = std::min(wanted.height(), height());
    title->setGeometry(x, (height() - titleHeight) / 2, titleWidth, titleHeight);
}

void NavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_backgroundImage.isNull())
        painter.fillRect(rect(), m_barTintColor);
    else
        painter.fillRect(rect(), QBrush(m_backgroundImage));
    // A one-pixel black line at alpha 77 along the bottom edge, drawn over either background.
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 77));
}

void NavigationBar::resizeEvent(QResizeEvent *) {
    // The right-hand items and the centred title depend on the width, so they are placed again on
    // every resize.
    layoutContents();
}

} // namespace platform
