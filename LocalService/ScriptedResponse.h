#pragma once

#include "ServiceResponse.h"

#include <optional>

// How a test wants one path answered, in place of the route's own answer.
struct ScriptedResponse {
    enum class Fault {
        None,
        // The connection is closed without an answer.
        Drop,
        // Content-Length announces the whole body, but only its first half is sent before
        // the connection is closed.
        CutShort,
    };

    // Absent: the route's own answer (with the delay and fault below).
    std::optional<ServiceResponse> response;
    int delayMs = 0;
    Fault fault = Fault::None;
    // How many requests this answers before the next scripted answer (or the route) takes
    // over; 0 answers every request until the script is cleared. A client may resend a GET
    // whose connection was dropped, so script a drop without a count to make it fail.
    int times = 0;

    static ScriptedResponse answer(int status, const QByteArray &body = {},
                                   const QList<ServiceResponse::Header> &headers = {});
    static ScriptedResponse dropped();
    // The given answer (else the route's own) cut short.
    static ScriptedResponse cutShort(std::optional<ServiceResponse> response = std::nullopt);
    static ScriptedResponse delayed(int delayMs);

    ScriptedResponse after(int delay) const;
    ScriptedResponse only(int count) const;
};
