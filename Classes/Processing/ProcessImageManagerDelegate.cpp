/*
 * Gives every report an empty default body, so a subclass overrides only the reports it needs.
 */
#include "ProcessImageManagerDelegate.h"

// Each delegate owns its own token; releasing it in the destructor expires the manager's weak
// reference.
ProcessImageManagerDelegate::ProcessImageManagerDelegate()
    : m_lifetime(std::make_shared<const bool>(true)) {}

ProcessImageManagerDelegate::~ProcessImageManagerDelegate() = default;

void ProcessImageManagerDelegate::requestDoneState(qint32, ProcessImageManager *) {}

void ProcessImageManagerDelegate::imageProcessingDone(const QByteArray &, ProcessImageManager *) {}

void ProcessImageManagerDelegate::requestFailedWithError(const QString &, ProcessImageManager *) {}

void ProcessImageManagerDelegate::resultImageDownloaded(const platform::Image &) {}
