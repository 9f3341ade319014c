#pragma once

#include "ServiceRoute.h"

#include <optional>

class PullAnswers;
class PushChannelHub;

// Sends a push: POST "/push/send" with a remote notification's user info (a JSON object,
// e.g. {"aps":{"alert":"..."},"p":{"t":2,"l":"t","i":5}}) as the body, to the channels of
// the token named by "token" in the query, or to every connected application without one.
// 200 with the number of channels reached, 404 when none is connected, 400 for a body that is
// not a JSON object. GET "/push/tokens" lists the connected tokens, one a line. POST
// "/push/pull-answer" with a command (a JSON object) sets what the next pull is answered with.
// None is taken from a web page, which names its origin: with an "Origin" each is 403. Both
// posts also need the Content-Type "application/json" (415 otherwise), which a browser
// cannot send unasked.
class PushSendRoute : public ServiceRoute {
public:
    PushSendRoute(const QString &basePath, PushChannelHub &hub, PullAnswers &pullAnswers);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    // Why a request is not taken; nothing when it is.
    static std::optional<ServiceResponse> refusal(const ServiceRequest &request);

    PushChannelHub &m_hub;
    PullAnswers &m_pullAnswers;
};
