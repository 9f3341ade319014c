#pragma once

#include <QString>

// What the application's services read of the running application: the network status
// and the push token. The application delegate provides it, and the services find it as
// the application object's delegate, so that they never depend on the delegate's class.
class ServiceContext {
public:
    virtual ~ServiceContext() = default;

    // Any thread: 0 no network, 1 cellular, 2 Wi-Fi.
    virtual int networkStatus() const = 0;
    // Any thread: the push token's text; empty before registration.
    virtual QString deviceToken() const = 0;

    // The application delegate's context; null while the delegate provides none.
    static const ServiceContext *current();
};
