/*
 * Reports a camera that cannot be used. The viewfinder is a centred label with the reason, and
 * each capture fails with that reason.
 */
#include "UnavailableCamera.h"

#include <QLabel>
#include <QTimer>

namespace platform {

QWidget *UnavailableCamera::makeViewfinder(QWidget *parent) {
    auto *label =
        new QLabel(QStringLiteral("The camera cannot be used here: %1").arg(m_reason), parent);
    label->setObjectName(QStringLiteral("cameraUnavailable"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void UnavailableCamera::capture(CaptureCompletion completion) {
    // The zero-delay timer runs the completion after capture has returned, and the reason is
    // copied so the closure does not need this.
    QTimer::singleShot(
        0, [reason = m_reason, completion = std::move(completion)] { completion({}, reason); });
}

} // namespace platform
