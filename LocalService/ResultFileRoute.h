#pragma once

#include "ServiceRoute.h"

class ProcessingTasks;

// GET and HEAD "/results/<id>.jpg", "/results/<id>.gif" and "/results/<id>_thumb.jpg": the
// files of finished tasks, or 404.
class ResultFileRoute : public ServiceRoute {
public:
    ResultFileRoute(const QString &basePath, const ProcessingTasks &tasks);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    const ProcessingTasks &m_tasks;
};
