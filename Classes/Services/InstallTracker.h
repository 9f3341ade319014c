#pragma once

#include "Platform/Services/UrlHandlers.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

// The install marks left for and by the maker's other applications: a mark found at the
// first launch is logged, and a mark left when the user goes to the store for the other
// application is followed while the application runs, until that application is installed or
// the mark is too old. Main thread, but for the class methods that say otherwise; the event
// log owns the one tracker.
class InstallTracker : public QObject {
    Q_OBJECT

public:
    // One install mark followed while the user is away at the store: the pasteboard's name
    // and the URL scheme of the application that completes it.
    struct ConversionEntry {
        QString name;
        QString scheme;
    };

    static const QString mirelleScheme;
    static const QString mirelleHdScheme;

    explicit InstallTracker(QObject *parent = nullptr);

    // The event log's tracker.
    static InstallTracker *shared();

    // First launch, any thread: logs the mark of that pasteboard as "<name>_conversion" and
    // removes it.
    static void checkSourceInstall(const QString &name);
    // Starts tracking the marks of trackingList() unless a tick is pending.
    static void trackInstallation();
    static QList<ConversionEntry> trackingList();
    // One mark at a tick, `installed` telling whether its application can be opened: logs
    // and removes it when installed, removes it when older than 1800 s; answers whether to
    // keep tracking it.
    static bool checkConversion(const ConversionEntry &entry, bool installed);
    // Whether the other application is there, as last learnt (no, before anything is), asking
    // the desktop again meanwhile when that answer is old. Never waits.
    static bool isMirelleInstalled();
    // Opens the other application (the HD edition first) when it is there as last learnt; when
    // that answer is old, once the desktop has said again that it is. Never waits.
    static void openMirelleApp();

    // The tracking tick: checks both marks and schedules the next tick while one answers yes.
    // Whether the desktop opens the other application's schemes is asked without blocking
    // the main thread; the marks are checked once every answer is in, at once when all are
    // known already.
    void trackAction();
    // A tick is scheduled or waiting for the desktop's answers.
    bool isTrackingPending() const;

private:
    // The end of a tick, with whether each scheme of trackingList() can be opened.
    void finishTrackingTick(const QHash<QString, bool> &installed);
    // Asks the desktop whether it opens the scheme without waiting, once for all who ask
    // meanwhile; the answer is learnt, then handed to each.
    void ask(const QString &scheme, platform::UrlHandlers::Answer answer);
    // The desktop's kept answer for the scheme, else the one learnt last, else no.
    bool learnt(const QString &scheme) const;

    QTimer *m_timer = nullptr;
    // The desktop's answers a tick still waits for.
    int m_trackingLookUps = 0;
    QHash<QString, bool> m_learnt;
    // Those waiting for the desktop's answer, by scheme.
    QHash<QString, QList<platform::UrlHandlers::Answer>> m_asking;
};
