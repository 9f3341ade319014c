#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Whether some application of the desktop opens a URL scheme: the handler registered for
// "x-scheme-handler/<scheme>", as `xdg-mime query default` reports it. Answers are kept for
// a few seconds, so an application installed while we run is seen soon after. Tests set the
// answer per scheme instead. Safe to call from any thread; it may block for up to the
// look-up's time-out.
class UrlHandlers {
public:
    // How long a looked-up answer is kept, and how long a look-up may take.
    static constexpr int cacheLifetimeMs = 5000;
    static constexpr int lookupTimeoutMs = 2000;

    // False for a URL without a valid scheme.
    static bool canOpenUrl(const QUrl &url);
    // [a-z][a-z0-9+.-]*, the form of a scheme in a URL (lower case, as QUrl keeps it).
    static bool isValidScheme(const QString &scheme);

    // From now on canOpenUrl answers `canOpen` for the scheme without a look-up.
    static void setAnswerForTesting(const QString &scheme, bool canOpen);
    static void clearTestingAnswers();
    // Forgets the looked-up answers.
    static void clearCache();

private:
    static bool lookUp(const QString &scheme);
};

} // namespace platform
