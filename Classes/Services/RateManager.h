#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The prompt that asks for a rating of this application: one at a time, answered by
// opening this application's rating page in the store or by skipping. One instance; main
// thread.
class RateManager : public QObject {
    Q_OBJECT

public:
    // This application's item in the store.
    static const QString kelvoItemIdentifier;
    static const QString resultsCountKey;
    static const QString rateEvent;

    static RateManager *defaultManager();

    // The store's review page of this application.
    static QUrl ratingPageUrl();

    // Shows the prompt on a later turn of the main loop, unless one is open.
    void showRateUsAlert();
    // A prompt is open.
    bool rateProcess() const { return m_rateProcess; }

private:
    RateManager() = default;
    void alertDismissed(int buttonIndex);

    bool m_rateProcess = false;
};
