#pragma once

#include <QVariantMap>

namespace platform {

class MessengerUrlHandler;

// Told which outcome the Messenger app reported when it returned to the application. The
// context carries the return URL's query items.
class MessengerUrlHandlerDelegate {
public:
    virtual ~MessengerUrlHandlerDelegate() = default;

    virtual void messengerUrlHandlerDidReply(MessengerUrlHandler &handler,
                                             const QVariantMap &context) = 0;
    virtual void messengerUrlHandlerOpenFromComposer(MessengerUrlHandler &handler,
                                                     const QVariantMap &context) = 0;
    virtual void messengerUrlHandlerDidCancel(MessengerUrlHandler &handler,
                                              const QVariantMap &context) = 0;
};

} // namespace platform
