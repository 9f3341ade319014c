#pragma once

#include "Platform/Core/ServiceSettings.h"
#include "ScriptedResponse.h"
#include "ServiceRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

class LocalService;

// kelvo-service running in the test process on its own thread (a client that blocks the
// test thread would otherwise never be answered), on a free port of 127.0.0.1, with a fresh
// data folder.
class LocalServiceFixture {
public:
    // settingsFile: a service settings file whose base paths the routes follow; empty for
    // the bundle's defaults.
    explicit LocalServiceFixture(const QString &settingsFile = QString());
    ~LocalServiceFixture();
    LocalServiceFixture(const LocalServiceFixture &) = delete;
    LocalServiceFixture &operator=(const LocalServiceFixture &) = delete;

    bool isRunning() const { return m_port != 0; }
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    // The base address with path and query appended as they are, e.g. "/log.php?id=1".
    QUrl url(const QString &pathAndQuery) const;
    QString dataDirectory() const;
    // The settings the service runs with.
    const platform::ServiceSettings &settings() const { return m_settings; }

    QList<ServiceRequest> requests() const;
    // The path the preview host is asked for a preview file, as the service sees it
    // (decoded), under the settings' preview base address.
    static QString previewPath(const QString &fileName);
    QList<ServiceRequest> requests(const QString &path) const;
    // Processes events until path has received count requests; false on time-out.
    bool waitForRequests(const QString &path, int count, int timeoutMs = 5000) const;
    void clearRequests();
    // Also appends every request to file as a line of JSON from now on.
    bool recordTo(const QString &file, QString *error = nullptr);

    void script(const QString &path, const ScriptedResponse &response);
    void clearScripts();

    // The least time an accepted task is answered as in progress; 0 (the default here) answers
    // as soon as the result is rendered.
    void setMinimumProcessingTime(int milliseconds);

    bool setConfiguration(const QJsonObject &configuration);
    QByteArray configuration() const;

    // Writes a settings file with every service at this instance, each keeping its path
    // (the hit counter stays under "/counter"); ids and keys are left to the defaults.
    bool writeSettingsFile(const QString &file, QString *error = nullptr) const;
    // Points platform::ServiceSettings::shared() at this instance until the fixture ends,
    // when the defaults are loaded again.
    bool useForSharedSettings(QString *error = nullptr);
    // The same, with the Twitter accounts named in order; an account with a token (not null)
    // gets its item in platform::Keychain::shared().
    bool useForSharedSettings(const QList<QPair<QString, QByteArray>> &twitterAccounts,
                              QString *error = nullptr);

private:
    QTemporaryDir m_folder;
    platform::ServiceSettings m_settings;
    QThread m_thread;
    QObject *m_threadContext = nullptr;
    LocalService *m_service = nullptr;
    quint16 m_port = 0;
    QString m_error;
    bool m_sharedSettingsChanged = false;
};
