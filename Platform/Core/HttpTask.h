#pragma once

#include <atomic>
#include <mutex>

class QNetworkReply;

namespace platform {

// A request under way in AsyncHttpClient. Cancelling aborts it and drops its callback.
class HttpTask {
public:
    HttpTask() = default;
    HttpTask(const HttpTask &) = delete;
    HttpTask &operator=(const HttpTask &) = delete;

    // From any thread. Once it has returned on the callback's thread, the callback never
    // runs; from another thread a callback already running may still finish.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class AsyncHttpClient;

    // Set and cleared on the client's thread, before the reply is deleted.
    void setReply(QNetworkReply *reply);

    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    QNetworkReply *m_reply = nullptr;
};

} // namespace platform
