/*
 * Answers a task form in a fixed order: all three fields must be present, then the application id
 * must match, then the signature must match the task's raw bytes. Only then is the task parsed,
 * and the planner either turns it into work or refuses it. Accepted work goes to the task list the
 * route shares. Each failed step returns its own error code, so no later step runs on a form that
 * failed an earlier check.
 */
#include "AddTaskRoute.h"

#include "FormBody.h"
#include "ProcessResponse.h"
#include "ProcessingTasks.h"
#include "SignedForm.h"
#include "TaskDocument.h"

#include <variant>

// The application id is stored as UTF-8 bytes so it can be compared directly with the raw form
// field. The planner is copied into the route, while the task list is held by reference and must
// outlive the route.
AddTaskRoute::AddTaskRoute(const QString &basePath, const QString &applicationId,
                           const QString &signingKey, const TaskPlanner &planner,
                           ProcessingTasks &tasks)
    : ServiceRoute(basePath), m_applicationId(applicationId.toUtf8()), m_signingKey(signingKey),
      m_planner(planner), m_tasks(tasks) {}

bool AddTaskRoute::matches(const ServiceRequest &request) const {
    return request.method == "POST" && isAt(request, QStringLiteral("/addtask"));
}

ServiceResponse AddTaskRoute::answer(const ServiceRequest &request) {
    using Error = ProcessResponse::Error;
    const FormBody form = FormBody::parse(request.body);
    const std::optional<QByteArray> applicationId = form.value("app_id");
    const std::optional<QByteArray> task = form.value("data");
    const std::optional<QByteArray> signature = form.value("sign_data");
    if (!applicationId || !task || !signature)
        return ProcessResponse::failed(Error::NotATaskForm,
                                       QStringLiteral("the request is not a task form with app_id, "
                                                      "data and sign_data"));
    // An empty configured id refuses every request, even one whose own app_id is empty.
    if (m_applicationId.isEmpty() || !SignedForm::sameBytes(*applicationId, m_applicationId))
        return ProcessResponse::failed(Error::UnknownApplication,
                                       QStringLiteral("unknown application id"));
    // An empty signing key likewise refuses everything. The expected signature is computed over
    // the task's raw bytes before any parsing, so the content is read only after the form is
    // authenticated.
    if (m_signingKey.isEmpty() ||
        !SignedForm::sameBytes(*signature, AddTaskRoute::signature(*task, m_signingKey)))
        return ProcessResponse::failed(Error::BadSignature,
                                       QStringLiteral("the signature does not match the task"));

    QString error;
    const std::optional<TaskDocument> document = TaskDocument::parse(*task, &error);
    if (!document)
        return ProcessResponse::failed(Error::BadTask, error);
    // A refusal carries its own error code and description, and both are passed into the error
    // answer unchanged.
    const std::variant<TaskWork, TaskPlanner::Refusal> plan = m_planner.plan(*document);
    if (const auto *refusal = std::get_if<TaskPlanner::Refusal>(&plan))
        return ProcessResponse::failed(refusal->code, refusal->description);
    // The value submit returns is what the accepted answer reports as the request's id.
    return ProcessResponse::accepted(m_tasks.submit(std::get<TaskWork>(plan)));
}

QByteArray AddTaskRoute::signature(const QByteArray &task, const QString &key) {
    return SignedForm::hmacSha1Hex(task, key);
}
