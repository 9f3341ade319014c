#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class kelvoAppDelegate;

namespace platform {
class Bundle;
} // namespace platform

// The application delegate on the built bundle, on a simulated network (1 cellular, 2
// Wi-Fi, 0 none), optionally with that network's profile uploading at `uploadSize`; what
// Utility::imageSizeForEvent answers from. Needs a TestHome; real network monitors stay off
// while it lives.
class UploadProfile {
public:
    explicit UploadProfile(int network, std::optional<qint32> uploadSize = std::nullopt);
    ~UploadProfile();
    UploadProfile(const UploadProfile &) = delete;
    UploadProfile &operator=(const UploadProfile &) = delete;

private:
    bool m_realBackends;
    std::unique_ptr<platform::Bundle> m_bundle;
    std::unique_ptr<kelvoAppDelegate> m_delegate;
};
