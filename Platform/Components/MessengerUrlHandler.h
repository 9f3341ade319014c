#pragma once

#include <QString>
#include <QUrl>

namespace platform {

class MessengerUrlHandlerDelegate;

// Recognises the URLs through which the Messenger app returns to the application:
// "fbkelvo://messenger/reply", ".../composer" and ".../cancel", from the source application
// "com.facebook.Messenger", and reports the outcome to its delegate.
class MessengerUrlHandler {
public:
    static const QString messengerSourceApplication;
    static const QString returnHost;

    MessengerUrlHandlerDelegate *delegate() const { return m_delegate; }
    // Not owned; it must outlive the handler or be cleared first.
    void setDelegate(MessengerUrlHandlerDelegate *delegate) { m_delegate = delegate; }

    bool canOpenURL(const QUrl &url, const QString &sourceApplication) const;
    // Reports the URL's outcome to the delegate; false, reporting nothing, for a URL that
    // canOpenURL refuses.
    bool openURL(const QUrl &url, const QString &sourceApplication);

private:
    enum class Outcome { None, Reply, Composer, Cancel };
    static Outcome outcomeOf(const QUrl &url, const QString &sourceApplication);

    MessengerUrlHandlerDelegate *m_delegate = nullptr;
};

} // namespace platform
