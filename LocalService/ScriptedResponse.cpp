/*
 * Factories for scripted answers. after and only copy an answer and change its delay or use count,
 * so calls chain, e.g. dropped().only(1).
 */
#include "ScriptedResponse.h"

ScriptedResponse ScriptedResponse::answer(int status, const QByteArray &body,
                                          const QList<ServiceResponse::Header> &headers) {
    ScriptedResponse scripted;
    // Headers are kept exactly as given; make's Content-Type header is not added here.
    scripted.response = ServiceResponse{status, headers, body};
    return scripted;
}

ScriptedResponse ScriptedResponse::dropped() {
    ScriptedResponse scripted;
    scripted.fault = Fault::Drop;
    return scripted;
}

// When left empty, the route's own answer is sent and only the fault applies.
ScriptedResponse ScriptedResponse::cutShort(std::optional<ServiceResponse> response) {
    ScriptedResponse scripted;
    scripted.response = std::move(response);
    scripted.fault = Fault::CutShort;
    return scripted;
}

// With no response and no fault, the route answers as usual after delayMs.
ScriptedResponse ScriptedResponse::delayed(int delayMs) {
    ScriptedResponse scripted;
    scripted.delayMs = delayMs;
    return scripted;
}

ScriptedResponse ScriptedResponse::after(int delay) const {
    ScriptedResponse scripted = *this;
    scripted.delayMs = delay;
    return scripted;
}

ScriptedResponse ScriptedResponse::only(int count) const {
    ScriptedResponse scripted = *this;
    scripted.times = count;
    return scripted;
}
