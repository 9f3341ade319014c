#include "AnimatedImageView.h"

#include "Image.h"

#include <QBuffer>
#include <QMovie>

namespace platform {

AnimatedImageView::AnimatedImageView(QWidget *parent) : ImageView(parent) {}

AnimatedImageView::~AnimatedImageView() = default;

void AnimatedImageView::clear() {
    delete m_movie;
    delete m_buffer;
    m_data.clear();
    m_frameCount = 0;
    setPixmap({});
}

bool AnimatedImageView::setAnimationData(const QByteArray &bytes) {
    clear();
    // The first frame shows before the movie runs, and tells whether the data decodes.
    const Image first = Image::fromData(bytes);
    if (first.isNull())
        return false;
    auto *buffer = new QBuffer(this);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    auto *movie = new QMovie(buffer, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        delete buffer;
        return false;
    }
    m_buffer = buffer;
    m_movie = movie;
    m_data = bytes;
    // Formats that cannot count their frames without reading them all answer 0.
    m_frameCount = std::max(1, movie->frameCount());
    // Each loop decodes the data again: keeping every frame would hold frames × width × height
    // × 4 bytes for as long as the view lives (some 180 MB for 40 frames of 1080 × 1080).
    movie->setCacheMode(QMovie::CacheNone);
    connect(movie, &QMovie::frameChanged, this, &AnimatedImageView::showFrame);
    setPixmap(first.pixmap());
    if (m_frameCount > 1 && isVisible())
        movie->start();
    return true;
}

int AnimatedImageView::currentFrameNumber() const {
    return m_movie ? m_movie->currentFrameNumber() : -1;
}

bool AnimatedImageView::isAnimating() const {
    return m_movie && m_movie->state() == QMovie::Running;
}

void AnimatedImageView::showFrame(int frameNumber) {
    if (!m_movie)
        return;
    setPixmap(m_movie->currentPixmap());
    emit frameChanged(frameNumber);
}

void AnimatedImageView::showEvent(QShowEvent *event) {
    ImageView::showEvent(event);
    if (!m_movie || m_frameCount < 2)
        return;
    if (m_movie->state() == QMovie::Paused)
        m_movie->setPaused(false);
    else if (m_movie->state() == QMovie::NotRunning)
        m_movie->start();
}

void AnimatedImageView::hideEvent(QHideEvent *event) {
    ImageView::hideEvent(event);
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
}

} // namespace platform
