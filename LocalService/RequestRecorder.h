#pragma once

#include "ServiceRequest.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>

// Keeps every request the service received, in order, and can also append each one as a
// line of JSON to a file. Safe to use from any thread.
class RequestRecorder {
public:
    // Appends to the file from now on; false with *error when it cannot be opened.
    bool setFile(const QString &path, QString *error = nullptr);

    void record(const ServiceRequest &request);
    QList<ServiceRequest> requests() const;
    QList<ServiceRequest> requests(const QString &path) const;
    qsizetype count(const QString &path) const;
    // Forgets the requests kept in memory; the file keeps its lines.
    void clear();

private:
    mutable QMutex m_mutex;
    QList<ServiceRequest> m_requests;
    QFile m_file;
};
