#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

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

    using Answer = std::function<void(bool canOpen)>;

    // False for a URL without a valid scheme.
    static bool canOpenUrl(const QUrl &url);
    // The answer for the scheme when it is known without a look-up (a testing answer or a
    // kept one); nothing otherwise.
    static std::optional<bool> knownAnswer(const QString &scheme);
    // The same question without blocking: `answer` runs on `context`'s thread, which runs an
    // event loop (the main thread), once xdg-mime has answered or its time-out has passed (a
    // known answer at the next turn of the loop), and never once `context` is gone, which
    // ends the look-up. The answer is kept as canOpenUrl keeps its own.
    static void lookUpLater(const QString &scheme, QObject *context, Answer answer);
    // [a-z][a-z0-9+.-]*, the form of a scheme in a URL (lower case, as QUrl keeps it).
    static bool isValidScheme(const QString &scheme);

    // From now on canOpenUrl answers `canOpen` for the scheme without a look-up.
    static void setAnswerForTesting(const QString &scheme, bool canOpen);
    static void clearTestingAnswers();
    // Forgets the looked-up answers.
    static void clearCache();

private:
    static bool lookUp(const QString &scheme);
    static void remember(const QString &scheme, bool canOpen);
};

} // namespace platform
