#pragma once

#include "ImageView.h"

#include <QByteArray>
#include <QPointer>

class QBuffer;
class QMovie;

namespace platform {

// An image view that plays animated image data (GIF) in a loop, frame by frame, as the data's
// own delays say. It plays while shown and pauses while hidden. Data of a single frame shows
// as a still. Main thread only.
class AnimatedImageView : public ImageView {
    Q_OBJECT

public:
    explicit AnimatedImageView(QWidget *parent = nullptr);
    ~AnimatedImageView() override;

    // Replaces what the view plays; false, with nothing shown, when the data does not decode.
    bool setAnimationData(const QByteArray &bytes);
    QByteArray animationData() const { return m_data; }

    // The frames of the data; 0 without data.
    int frameCount() const { return m_frameCount; }
    // The frame on show, from 0; -1 without data.
    int currentFrameNumber() const;
    bool isAnimating() const;

signals:
    void frameChanged(int frameNumber);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void clear();
    void showFrame(int frameNumber);

    QByteArray m_data;
    int m_frameCount = 0;
    QPointer<QBuffer> m_buffer;
    QPointer<QMovie> m_movie;
};

} // namespace platform
