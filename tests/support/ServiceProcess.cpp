/*
 * Runs the service executable as a child process and reads its first output line for the port it
 * listens on. Killing in the destructor waits for the exit, so no child outlives the object.
 */
#include "ServiceProcess.h"

ServiceProcess::ServiceProcess(const QStringList &arguments,
                               const QProcessEnvironment &environment) {
    m_process.setProgram(QStringLiteral(KELVO_SERVICE_EXECUTABLE));
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
    m_process.start();
}

ServiceProcess::~ServiceProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

quint16 ServiceProcess::waitForPort() {
    // Reads until the collected output holds a newline, or until 20 s pass with nothing new or the
    // process ends.
    while (!m_output.contains('\n') && m_process.waitForReadyRead(20000))
        m_output += m_process.readAllStandardOutput();
    const qsizetype at = m_output.indexOf("http://127.0.0.1:");
    return at < 0 ? 0 : quint16(m_output.mid(at + 17).split(' ').first().toUInt());
}

QByteArray ServiceProcess::output() {
    return m_output += m_process.readAllStandardOutput();
}
