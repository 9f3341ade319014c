#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace platform {

// The client of the social network, as the application uses it: hooks for the launch, for
// incoming URLs and for each activation, and a link share that opens the network's share
// page in the browser. Every hook says what it saw through a signal. Main thread only.
class SocialNetworkClient : public QObject {
    Q_OBJECT

public:
    // The scheme of the URLs through which the network (and the Messenger app) return to the
    // application.
    static const QString returnScheme;
    // The network's web share page.
    static const QUrl shareDialogUrl;

    static SocialNetworkClient &shared();

    // The launch hook: accepts every launch.
    bool applicationDidFinishLaunching(const QVariantMap &launchOptions);
    // True for a URL of the return scheme, which the network sent back.
    bool openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation);
    // Reports an activation; nothing comes back.
    void activateApp();
    // Opens the share page for the content address (http or https), with the image address
    // and the title when given. False, with nothing opened, for another content address or
    // when the page could not be opened.
    bool shareLink(const QUrl &contentUrl, const QUrl &imageUrl, const QString &title);

signals:
    void launched(const QVariantMap &launchOptions);
    void urlOffered(const QUrl &url, const QString &sourceApplication, bool handled);
    void activated();
    void linkShared(const QUrl &shareUrl);

private:
    SocialNetworkClient() = default;
};

} // namespace platform
