#pragma once

#include "ServiceRoute.h"

#include <QString>

class PullAnswers;

// The push-registration service's check-in ("/checkin") and pull ("/pull"): signed form
// posts. A check-in that is well signed is answered 200; a pull 200 with the command set
// through "/push/pull-answer" (once), else 204 (nothing to do); a post that is not well signed
// 403, one that is not a signed form 400. Tests script other answers.
class PushRegistrationRoute : public ServiceRoute {
public:
    PushRegistrationRoute(const QString &basePath, const QString &pushSecret,
                          PullAnswers &pullAnswers);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    QString m_secret;
    PullAnswers &m_pullAnswers;
};
