/*
 * A default request is a collage, and only method 1 has a service name.
 */
#include "ProcessInfo.h"

ProcessInfo::ProcessInfo() : ProcessInfo(1) {}

ProcessInfo::ProcessInfo(qint32 method) : m_method(method) {}

ProcessInfo::~ProcessInfo() = default;

QString ProcessInfo::methodName() const {
    return m_method == 1 ? QStringLiteral("collage") : QString();
}
