#include "VirtualDisplay.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// Long enough for a loaded machine.
constexpr int startTimeoutMs = 30000;
constexpr int stopTimeoutMs = 5000;

} // namespace

VirtualDisplay::~VirtualDisplay() {
    stop();
}

bool VirtualDisplay::start(QString *error) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed (scripts/setup.sh installs it)");
        return false;
    }
    m_server.start(program,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("640x1024x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QByteArray number;
    const bool said = QTest::qWaitFor(
        [&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        startTimeoutMs);
    if (!said || !number.contains('\n')) {
        *error = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

bool VirtualDisplay::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return true;
    m_server.terminate();
    if (!m_server.waitForFinished(stopTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished();
    }
    return m_server.state() == QProcess::NotRunning;
}
