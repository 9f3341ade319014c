#pragma once

#include "ServiceResponse.h"

#include <QString>
#include <QUrl>

// The processing service's XML answers, root "image_process_response" with "status"
// ("OK", "InProgress" or "Error"), "request_id", "result_url", "thumb1_url", "description"
// and "err_code".
class ProcessResponse {
public:
    // Error codes. 601 and 602 are never used: a client ends a run silently on those.
    enum class Error {
        ProcessingFailed = 600,
        UnknownRequest = 603,
        NotATaskForm = 604,
        UnknownApplication = 605,
        BadSignature = 606,
        BadTask = 607,
        UnknownTemplate = 608,
        ForeignPhoto = 609,
    };

    static ServiceResponse accepted(const QString &requestId);
    static ServiceResponse inProgress(const QString &requestId);
    static ServiceResponse ready(const QString &requestId, const QUrl &resultUrl,
                                 const QUrl &thumbnailUrl);
    // requestId may be empty when the request has none.
    static ServiceResponse failed(Error code, const QString &description,
                                  const QString &requestId = QString());
    // The HTTP status of an error answer; clients read the XML whatever it is.
    static int httpStatus(Error code);
};
