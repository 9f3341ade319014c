#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// The kelvo-service executable, started with these arguments; killed at the end when still
// running.
class ServiceProcess {
public:
    explicit ServiceProcess(
        const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess &) = delete;
    ServiceProcess &operator=(const ServiceProcess &) = delete;

    // The port from the "listening" line; 0 when the process ended or said nothing.
    quint16 waitForPort();
    QProcess &process() { return m_process; }
    // Everything it has written to its standard output so far.
    QByteArray output();

private:
    QProcess m_process;
    QByteArray m_output;
};
