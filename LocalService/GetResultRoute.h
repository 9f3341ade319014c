#pragma once

#include "ServiceRoute.h"

class ProcessingTasks;
class ServiceAddresses;

// GET "/getresult?request_id=<id>": "InProgress" while the task is rendered, then "OK" with
// "result_url" and "thumb1_url", or "Error" with "err_code" and "description".
class GetResultRoute : public ServiceRoute {
public:
    GetResultRoute(const QString &basePath, ProcessingTasks &tasks,
                   const ServiceAddresses &addresses);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    ProcessingTasks &m_tasks;
    const ServiceAddresses &m_addresses;
};
