/*
 * Runs the HTTP server on the loopback address. start() prepares the data folder, configuration
 * and catalogue and begins listening; only then does it build the addresses, photo locator,
 * preview store and route table, because they need the real port. handleRequest records each
 * request, lets a scripted answer for its path take precedence over the routes, and hands the
 * answer to deliver, which writes it whole, cuts it short or drops the connection. WebSocket
 * upgrades without an Origin go on to the push channels.
 */
#include "LocalService.h"

#include "RouteTable.h"
#include "ServiceContext.h"

#include "Platform/Core/Bundle.h"

#include <QDir>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

LocalService::LocalService(const platform::ServiceSettings &settings, const QString &dataDirectory,
                           QObject *parent)
    : QAbstractHttpServer(parent), m_settings(settings), m_dataDirectory(dataDirectory),
      m_configuration(dataDirectory), m_uploads(dataDirectory), m_samples(platform::Bundle::main()),
      m_tasks(dataDirectory) {
    // A running application's push channel: a WebSocket under the push base address.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // Drains all pending connections, since one signal may stand for several.
        while (hasPendingWebSocketConnections())
            m_pushChannels.accept(nextPendingWebSocketConnection());
    });
}

LocalService::~LocalService() = default;

bool LocalService::start(quint16 port, QString *error) {
    if (!QDir().mkpath(m_dataDirectory)) {
        if (error)
            *error = QStringLiteral("cannot make the data folder %1").arg(m_dataDirectory);
        return false;
    }
    if (!m_configuration.prepare(error))
        return false;
    // A file set by setCatalogueFile wins over the bundle's; setting it after start() changes
    // nothing.
    const QString catalogueFile = !m_catalogueFile.isEmpty()
                                      ? m_catalogueFile
                                      : platform::Bundle::main().pathForResource(
                                            QStringLiteral("catalogue"), QStringLiteral("json"));
    if (catalogueFile.isEmpty()) {
        if (error)
            *error = QStringLiteral("the bundle holds no catalogue.json");
        return false;
    }
    // On failure start returns before any socket is opened.
    m_catalogue = ProcessingCatalogue::load(catalogueFile, error);
    if (!m_catalogue)
        return false;

    // Parented to the service, but deleted at once when listen fails, so a failed start leaves no
    // server object behind.
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                         .arg(port)
                         .arg(server->errorString());
        delete server;
        return false;
    }
    // With port 0 the system picks a free port and serverPort reports it; start(0) may, for
    // example, end with m_port 54213.
    m_port = server->serverPort();
    // Addresses handed to clients carry the port really listened on.
    m_addresses = std::make_unique<ServiceAddresses>(m_settings, m_port);
    m_photos = std::make_unique<PhotoLocator>(*m_addresses, m_uploads, m_samples);
    m_previews = std::make_unique<PreviewStore>(*m_catalogue, m_samples, m_dataDirectory);
    // Each route gets references to these members through ServiceContext, so routes must not
    // outlive the service.
    m_routes = RouteTable::make(ServiceContext{
        m_settings, m_dataDirectory, m_configuration, *m_addresses, m_uploads, m_samples,
        *m_catalogue, *m_photos, *m_previews, m_tasks, m_pushChannels, m_pullAnswers});
    // For example, a push base path "/push" gives the channel path "/push/channel".
    m_pushChannels.setChannelPath(m_addresses->basePath(ServiceAddresses::Service::Push) +
                                  QStringLiteral("/channel"));
    // Bound last, so no request arrives before m_routes and the addresses exist.
    bind(server);
    return true;
}

void LocalService::setCatalogueFile(const QString &filePath) {
    m_catalogueFile = filePath;
}

quint16 LocalService::port() const {
    return m_port;
}

QString LocalService::dataDirectory() const {
    return m_dataDirectory;
}

void LocalService::setRequestLogging(bool enabled) {
    m_logRequests = enabled;
}

// Returning false hands the request to missingHandler; true means an answer was written or
// scheduled here.
bool LocalService::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    const ServiceRequest received = ServiceRequest::fromHttpRequest(request);
    m_recorder.record(received);
    // A WebSocket upgrade is taken by answering nothing here: the server then hands the
    // socket on, and the push channels keep it when it asks for their path. One from a web
    // page, which names its origin, is left to missingHandler, which refuses it.
    if (isWebSocketUpgrade(received))
        return received.header("Origin").isEmpty();

    // The script is looked up by path alone, before any route matches, so a scripted path gets an
    // answer even when no route takes it.
    const std::optional<ScriptedResponse> scripted = m_script.take(received.path);
    ServiceRoute *route = routeFor(received);
    if (!scripted && !route)
        return false;

    const ScriptedResponse plan = scripted.value_or(ScriptedResponse{});
    ServiceResponse response;
    // A scripted response replaces the route's. A Drop fault asks no route at all. Otherwise the
    // route answers, or a 404 comes when only a fault or a delay was scripted for a path that no
    // route takes.
    if (plan.response)
        response = *plan.response;
    else if (plan.fault != ScriptedResponse::Fault::Drop)
        response = route ? route->answer(received) : notFound(received);

    // With a delay, for example 500 ms, deliver runs later on this thread.
    if (plan.delayMs <= 0) {
        deliver(socket, received, response, plan.fault);
        return true;
    }
    // The client may give up meanwhile; its socket is then gone.
    QTimer::singleShot(
        plan.delayMs, this,
        [this, socket = QPointer<QTcpSocket>(socket), received, response, fault = plan.fault] {
            // request and response were captured by value, so the delayed delivery does not rely
            // on this call's locals.
            if (socket)
                deliver(socket, received, response, fault);
        });
    return true;
}

// Upgrades reach here only when handleRequest declined them because they carry an Origin header.
void LocalService::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    const ServiceRequest received = ServiceRequest::fromHttpRequest(request);
    // No page may listen to the pushes of the applications on this machine.
    deliver(socket, received,
            isWebSocketUpgrade(received)
                ? ServiceResponse::make(403, "A web page cannot open a push channel\n")
                : notFound(received),
            ScriptedResponse::Fault::None);
}

// Case-insensitive, so "WebSocket" counts as well.
bool LocalService::isWebSocketUpgrade(const ServiceRequest &request) {
    return request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

// Routes are tried in table order and the first match wins, so an earlier route shadows any later
// one that matches the same request.
ServiceRoute *LocalService::routeFor(const ServiceRequest &request) const {
    for (const std::unique_ptr<ServiceRoute> &route : m_routes) {
        if (route->matches(request))
            return route.get();
    }
    return nullptr;
}

void LocalService::deliver(QTcpSocket *socket, const ServiceRequest &request,
                           const ServiceResponse &response, ScriptedResponse::Fault fault) {
    // outcome is only the log text, for example "200", "200 cut short" or "dropped".
    QString outcome = QString::number(response.status);
    switch (fault) {
    case ScriptedResponse::Fault::Drop:
        outcome = QStringLiteral("dropped");
        // Nothing at all is sent, not even the status line.
        socket->abort();
        break;
    case ScriptedResponse::Fault::CutShort: {
        outcome += QStringLiteral(" cut short");
        const QByteArray body = request.method == "HEAD" ? QByteArray() : response.body;
        // At least one announced byte never comes.
        socket->write(response.head(qMax<qsizetype>(body.size(), 1)));
        socket->write(body.left(body.size() / 2));
        socket->disconnectFromHost();
        break;
    }
    case ScriptedResponse::Fault::None:
        // A HEAD gets the same head, with the body's length, but no body.
        socket->write(response.head(response.body.size()));
        if (request.method != "HEAD")
            socket->write(response.body);
        // Otherwise the connection stays open for further requests.
        if (request.header("Connection").compare("close", Qt::CaseInsensitive) == 0)
            socket->disconnectFromHost();
        break;
    }
    if (m_logRequests)
        qInfo("%s %s -> %s", request.method.constData(), qPrintable(request.path),
              qPrintable(outcome));
}

// For example, "No route for /x" followed by a line break, as plain text.
ServiceResponse LocalService::notFound(const ServiceRequest &request) {
    return ServiceResponse::make(404, "No route for " + request.path.toUtf8() + '\n');
}
