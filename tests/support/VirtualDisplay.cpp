/*
 * Runs an Xvfb server as a child process and gives tests access to its display. Xvfb writes its
 * display number to standard output, and the display's name comes from that. Each tool runs with
 * DISPLAY set to that name, xdotool finds windows by title, and a window is closed through a
 * one-off xcb connection with the window manager's delete protocol. The destructor stops the
 * server: first a terminate, then a kill if needed.
 */
#include "VirtualDisplay.h"

#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Long enough for a loaded machine.
constexpr int startTimeoutMs = 30000;
// How long a terminated server gets to exit before it is killed.
constexpr int stopTimeoutMs = 5000;
// The longest wait for each tool run.
constexpr int toolTimeoutMs = 30000;

// Lets unique_ptr disconnect on every return path.
struct Disconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

xcb_atom_t internedAtom(xcb_connection_t *connection, const char *name) {
    // only_if_exists is 0, so a missing atom is created; a failed request gives a null reply and
    // XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

VirtualDisplay::~VirtualDisplay() {
    stop();
}

// error must not be null: each failure writes to it.
bool VirtualDisplay::start(QString *error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed (scripts/setup.sh installs it)");
        return false;
    }
    // "-displayfd 1" makes Xvfb choose a free display and print its number on standard output;
    // "-nolisten tcp" keeps the server off the network.
    m_server.start(program,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("640x1024x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QByteArray number;
    // Polls until a full line arrives or the server exits, for at most startTimeoutMs.
    const bool said = QTest::qWaitFor(
        [&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        startTimeoutMs);
    // A server that exited without printing a line fails, with its standard error as the reason.
    if (!said || !number.contains('\n')) {
        *error = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    // Output "99\n" gives the name ":99".
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

bool VirtualDisplay::stop() {
    // A server that never started or has already ended counts as stopped.
    if (m_server.state() == QProcess::NotRunning)
        return true;
    m_server.terminate();
    if (!m_server.waitForFinished(stopTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished();
    }
    return m_server.state() == QProcess::NotRunning;
}

std::optional<QByteArray> VirtualDisplay::run(const QString &tool,
                                              const QStringList &arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    // XAUTHORITY is removed, so the tool connects without the session's authority file.
    environment.remove(QStringLiteral("XAUTHORITY"));
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    // A timeout, a crash or a non-zero exit code all give nullopt, with a warning carrying the
    // tool's standard error.
    if (!process.waitForFinished(toolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool),
                 qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<quint32> VirtualDisplay::window(const QString &title) const {
    const std::optional<QByteArray> found =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), title});
    bool number = false;
    // Takes the first listed id: "4194313\n4194320\n" gives 4194313; a failed run or a non-number
    // gives nullopt.
    const quint32 id = found ? found->split('\n').first().trimmed().toUInt(&number) : 0;
    return number ? std::optional<quint32>(id) : std::nullopt;
}

bool VirtualDisplay::closeWindow(quint32 window) const {
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(m_name.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return false;
    // Zeroed, so every field not set below is 0.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = internedAtom(connection.get(), "WM_PROTOCOLS");
    message.data.data32[0] = internedAtom(connection.get(), "WM_DELETE_WINDOW");
    // The second word is the timestamp; CurrentTime lets the server fill it in.
    message.data.data32[1] = XCB_CURRENT_TIME;
    // If either atom could not be made, nothing is sent.
    if (message.type == XCB_ATOM_NONE || message.data.data32[0] == XCB_ATOM_NONE)
        return false;
    // Not propagated and with an empty event mask, the event goes to the client that created the
    // window.
    xcb_send_event(connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    // A round trip before the connection goes: a server that finds the connection closed
    // before it has read the request drops the request with it.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> synced(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr),
        &std::free);
    // True means the server handled the request, not that the window has closed.
    return synced && !xcb_connection_has_error(connection.get());
}
