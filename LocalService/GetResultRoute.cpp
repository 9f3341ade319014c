/*
 * Answers polls for a processing request. It reads request_id, asks the task list for that id's
 * status and maps the state to a ProcessResponse answer. A finished task's result and thumbnail
 * are linked under the processing service's /results/ path.
 */
#include "GetResultRoute.h"

#include "ProcessResponse.h"
#include "ProcessingTasks.h"
#include "ServiceAddresses.h"

GetResultRoute::GetResultRoute(const QString &basePath, ProcessingTasks &tasks,
                               const ServiceAddresses &addresses)
    : ServiceRoute(basePath), m_tasks(tasks), m_addresses(addresses) {}

bool GetResultRoute::matches(const ServiceRequest &request) const {
    return request.method == "GET" && isAt(request, QStringLiteral("/getresult"));
}

ServiceResponse GetResultRoute::answer(const ServiceRequest &request) {
    using Service = ServiceAddresses::Service;
    const QString requestId =
        request.queryItems().queryItemValue(QStringLiteral("request_id"), QUrl::FullyDecoded);
    // An id failing isValidRequestId never reaches poll and gets a default-constructed Status
    // instead.
    const ProcessingTasks::Status status = ProcessingTasks::isValidRequestId(requestId)
                                               ? m_tasks.poll(requestId)
                                               : ProcessingTasks::Status{};
    switch (status.state) {
    case ProcessingTasks::State::InProgress:
        return ProcessResponse::inProgress(requestId);
    case ProcessingTasks::State::Done:
        return ProcessResponse::ready(
            requestId, m_addresses.url(Service::Processing, "/results/" + status.resultFile),
            m_addresses.url(Service::Processing, "/results/" + status.thumbnailFile));
    case ProcessingTasks::State::Failed:
        return ProcessResponse::failed(ProcessResponse::Error::ProcessingFailed, status.error,
                                       requestId);
    case ProcessingTasks::State::Unknown:
        // Unknown leaves the switch for the UnknownRequest answer below, which, unlike the other
        // answers, carries no request id.
        break;
    }
    return ProcessResponse::failed(ProcessResponse::Error::UnknownRequest,
                                   QStringLiteral("unknown request id"));
}
