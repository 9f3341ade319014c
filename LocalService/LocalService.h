#pragma once

#include "ConfigurationStore.h"
#include "PhotoLocator.h"
#include "PreviewStore.h"
#include "ProcessingCatalogue.h"
#include "ProcessingTasks.h"
#include "PullAnswers.h"
#include "PushChannelHub.h"
#include "RequestRecorder.h"
#include "ResponseScript.h"
#include "SamplePhotos.h"
#include "ServiceAddresses.h"
#include "ServiceRoute.h"
#include "UploadStore.h"

#include <QAbstractHttpServer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class ServiceSettings;
}

// kelvo-service: a local stand-in for the outside web services, on 127.0.0.1. Each request
// is recorded, then answered by a scripted answer for its path when a test set one, else by
// the first route that takes it, else with 404. Lives on one thread; the recorder, the script
// and the configuration may be used from any thread.
class LocalService : public QAbstractHttpServer {
    Q_OBJECT

public:
    // settings must outlive the service; routes follow its base addresses' paths.
    LocalService(const platform::ServiceSettings &settings, const QString &dataDirectory,
                 QObject *parent = nullptr);
    ~LocalService() override;

    // The catalogue the processing routes render; default: the bundle's "catalogue.json".
    // Set before start().
    void setCatalogueFile(const QString &filePath);
    // Makes the data folder, loads the catalogue and listens on 127.0.0.1 (port 0: a free
    // port). False with *error when any of them fails.
    bool start(quint16 port, QString *error = nullptr);
    quint16 port() const;
    QString dataDirectory() const;
    // One line per request (method, path, status) on the info log; never the query,
    // headers or body, which may carry ids and signatures.
    void setRequestLogging(bool enabled);

    RequestRecorder &recorder() { return m_recorder; }
    ResponseScript &script() { return m_script; }
    ConfigurationStore &configuration() { return m_configuration; }
    // The accepted tasks; their minimum processing time may be set at any time.
    ProcessingTasks &tasks() { return m_tasks; }
    // The applications' push channels; on the service's thread only.
    PushChannelHub &pushChannels() { return m_pushChannels; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    ServiceRoute *routeFor(const ServiceRequest &request) const;
    void deliver(QTcpSocket *socket, const ServiceRequest &request, const ServiceResponse &response,
                 ScriptedResponse::Fault fault);
    static ServiceResponse notFound(const ServiceRequest &request);
    static bool isWebSocketUpgrade(const ServiceRequest &request);

    const platform::ServiceSettings &m_settings;
    QString m_dataDirectory;
    quint16 m_port = 0;
    bool m_logRequests = false;
    RequestRecorder m_recorder;
    ResponseScript m_script;
    ConfigurationStore m_configuration;
    QString m_catalogueFile;
    UploadStore m_uploads;
    SamplePhotos m_samples;
    ProcessingTasks m_tasks;
    PushChannelHub m_pushChannels;
    PullAnswers m_pullAnswers;
    // Made by start(), once the catalogue is read and the port known.
    std::optional<ProcessingCatalogue> m_catalogue;
    std::unique_ptr<ServiceAddresses> m_addresses;
    std::unique_ptr<PhotoLocator> m_photos;
    std::unique_ptr<PreviewStore> m_previews;
    std::vector<std::unique_ptr<ServiceRoute>> m_routes;
};
