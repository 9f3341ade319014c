#pragma once

#include "Platform/Core/HttpRequest.h"
#include "Platform/Core/Operation.h"

// Sends one request on its own thread and lets the answer go: nothing is made of a status,
// a body or a transport error. Cancelling aborts the request at once.
class HitRequestOperation : public platform::Operation {
public:
    explicit HitRequestOperation(const platform::HttpRequest &request);

protected:
    void main() override;

private:
    platform::HttpRequest m_request;
};
