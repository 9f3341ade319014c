#pragma once

#include "Catalogue/Image.h"
#include "Platform/Core/Operation.h"

#include <QString>

#include <functional>
#include <optional>

// One poll of a processing run: asks the service's "/getresult" address once and says
// whether the result is ready (its address then stored in URL slot 5 of the run's first
// photo), whether to ask again, or that the run failed. Callbacks run on the main thread.
class TWProcessOperation : public platform::Operation {
public:
    // Nothing: the result is ready. A status: ask again (the answer's status, which is empty
    // for an answer that did not parse).
    using CompleteBlock = std::function<void(const std::optional<QString> &status)>;
    // The service's description, or the transport error's; empty when there is none.
    using FailureBlock = std::function<void(const QString &message)>;

    TWProcessOperation() = default;

    QString requestString() const { return m_requestString; }
    void setRequestString(const QString &address) { m_requestString = address; }
    Image imageToProcess() const { return m_imageToProcess; }
    void setImageToProcess(const Image &image) { m_imageToProcess = image; }
    void setCompleteBlock(CompleteBlock block) { m_completeBlock = std::move(block); }
    void setFailureBlock(FailureBlock block) { m_failureBlock = std::move(block); }

protected:
    void main() override;

private:
    // The step's body, on the operation's thread.
    void checkRequest();
    void complete(const std::optional<QString> &status);
    void fail(const QString &message);

    QString m_requestString;
    Image m_imageToProcess;
    CompleteBlock m_completeBlock;
    FailureBlock m_failureBlock;
};
