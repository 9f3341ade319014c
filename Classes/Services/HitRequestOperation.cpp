/*
 * Sends the stored request, polling isCancelled so a cancel can abort it, then completes the
 * operation.
 */
#include "HitRequestOperation.h"

#include "Platform/Core/SyncHttpClient.h"

HitRequestOperation::HitRequestOperation(const platform::HttpRequest &request)
    : m_request(request) {}

void HitRequestOperation::main() {
    platform::SyncHttpClient::send(m_request, [this] { return isCancelled(); });
    completeOperation();
}
