#pragma once

#include "ServiceRoute.h"

#include <QString>

// The push-registration service's check-in ("/checkin") and pull ("/pull"): signed form
// posts. A check-in that is well signed is answered 200; a pull 204 (nothing to do); a post
// that is not well signed 403, one that is not a signed form 400. Tests script other answers.
class PushRegistrationRoute : public ServiceRoute {
public:
    PushRegistrationRoute(const QString &basePath, const QString &pushSecret);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    QString m_secret;
};
