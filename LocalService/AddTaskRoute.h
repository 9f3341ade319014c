#pragma once

#include "ServiceRoute.h"
#include "TaskPlanner.h"

#include <QString>

class ProcessingTasks;

// POST "/addtask" (form: "app_id", "data" = the task XML, "sign_data" = its HMAC-SHA1 keyed
// with the signing key, 40 lower-case hexadecimal digits): checks the application id, the
// signature and the task, starts the work and answers its "request_id"; any fault gets an
// error answer with "err_code" and "description".
class AddTaskRoute : public ServiceRoute {
public:
    // applicationId and signingKey are the settings' secrets; they never appear in answers.
    AddTaskRoute(const QString &basePath, const QString &applicationId, const QString &signingKey,
                 const TaskPlanner &planner, ProcessingTasks &tasks);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

    // The signature of a task: HMAC-SHA1 of its bytes keyed with the key's own characters
    // (not the bytes its hexadecimal digits spell), as 40 lower-case hexadecimal digits.
    static QByteArray signature(const QByteArray &task, const QString &key);

private:
    QByteArray m_applicationId;
    QString m_signingKey;
    TaskPlanner m_planner;
    ProcessingTasks &m_tasks;
};
