#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <functional>

namespace platform {

// Sends one request and waits for the whole answer, on the calling thread: meant for an
// operation's own thread, where it runs a network manager and an event loop of its own.
// On the main thread it works too, but its loop then delivers other events meanwhile.
class SyncHttpClient {
public:
    // Asked every few milliseconds while the request runs; true aborts it at once.
    using CancelCheck = std::function<bool()>;

    static HttpResponse send(const HttpRequest &request, const CancelCheck &isCancelled = {});
};

} // namespace platform
