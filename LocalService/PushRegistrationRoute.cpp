/*
 * Answers signed check-in and pull posts: PushForm checks the form and signature first, then a
 * check-in gets a plain OK and a pull gets whatever command PullAnswers holds.
 */
#include "PushRegistrationRoute.h"

#include "PullAnswers.h"
#include "PushForm.h"

PushRegistrationRoute::PushRegistrationRoute(const QString &basePath, const QString &pushSecret,
                                             PullAnswers &pullAnswers)
    : ServiceRoute(basePath), m_secret(pushSecret), m_pullAnswers(pullAnswers) {}

bool PushRegistrationRoute::matches(const ServiceRequest &request) const {
    return request.method == "POST" &&
           (isAt(request, QStringLiteral("/checkin")) || isAt(request, QStringLiteral("/pull")));
}

ServiceResponse PushRegistrationRoute::answer(const ServiceRequest &request) {
    QString why;
    // The status comes from the reason text: only the signature failure starts with "the
    // signature" and gives 403, while a missing field or data that is no JSON object gives 400.
    if (!PushForm::read(request.body, m_secret, &why))
        return ServiceResponse::make(why.startsWith(QLatin1String("the signature")) ? 403 : 400,
                                     why.toUtf8() + '\n');
    if (isAt(request, QStringLiteral("/checkin")))
        return ServiceResponse::make(200, "OK\n");
    // take() empties the slot, so a second pull after one command gets 204.
    if (const std::optional<QByteArray> command = m_pullAnswers.take())
        return ServiceResponse::make(200, *command, "application/json");
    return ServiceResponse::make(204, QByteArray());
}
