#pragma once

#include <QLabel>

class QTextLayout;

namespace platform {

// A label of plain text that wraps between words and, where one word is wider than the label
// (a path, an address, a rectangle written out), inside that word, so no text runs past the
// label's edges. Its height follows its width.
class WrappingLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of `width`; the height they take.
    qreal layOut(QTextLayout &layout, qreal width) const;
};

} // namespace platform
