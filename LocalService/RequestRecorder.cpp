#include "RequestRecorder.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QtGlobal>

bool RequestRecorder::setFile(const QString &path, QString *error) {
    const QMutexLocker locker(&m_mutex);
    m_file.close();
    m_file.setFileName(path);
    // The lines hold request headers and bodies (tokens, keys): only the owner may read them.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly)) {
        if (error)
            *error = QStringLiteral("cannot open the record file %1: %2")
                         .arg(path, m_file.errorString());
        return false;
    }
    // A file that was there already is made private too before anything is appended; a
    // device or a pipe ("/dev/stderr") is left as it is.
    const QFileInfo info(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.isFile() && (m_file.permissions() & others) &&
        !m_file.setPermissions(m_file.permissions() & ~others)) {
        if (error)
            *error = QStringLiteral("cannot make the record file %1 private: %2")
                         .arg(path, m_file.errorString());
        m_file.close();
        return false;
    }
    return true;
}

void RequestRecorder::record(const ServiceRequest &request) {
    const QMutexLocker locker(&m_mutex);
    m_requests.append(request);
    if (m_file.isOpen()) {
        // One write and a flush per line, so a reader never sees half a request.
        const QByteArray line = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
        if (m_file.write(line + '\n') < 0 || !m_file.flush())
            qWarning("kelvo-service: cannot write the record file: %s",
                     qPrintable(m_file.errorString()));
    }
}

QList<ServiceRequest> RequestRecorder::requests() const {
    const QMutexLocker locker(&m_mutex);
    return m_requests;
}

QList<ServiceRequest> RequestRecorder::requests(const QString &path) const {
    const QMutexLocker locker(&m_mutex);
    QList<ServiceRequest> found;
    for (const ServiceRequest &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

qsizetype RequestRecorder::count(const QString &path) const {
    return requests(path).size();
}

void RequestRecorder::clear() {
    const QMutexLocker locker(&m_mutex);
    m_requests.clear();
}
