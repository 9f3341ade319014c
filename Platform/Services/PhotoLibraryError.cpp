/*
 * Turns a PhotoLibraryError's code into text for the user: one fixed sentence per code, followed
 * by the library's detail when there is one, and one recovery suggestion per code.
 */
#include "PhotoLibraryError.h"

namespace platform {

PhotoLibraryError::PhotoLibraryError(Code code, const QString &detail)
    : m_code(code), m_detail(detail) {}

QString PhotoLibraryError::localizedDescription() const {
    QString text;
    switch (m_code) {
    case AccessDenied:
        text = QStringLiteral("The application has no access to your photos.");
        break;
    case InvalidData:
        text = QStringLiteral("The image could not be read.");
        break;
    case WriteFailed:
        text = QStringLiteral("The photo could not be saved.");
        break;
    }
    // For example, WriteFailed with the detail "Disk full." gives "The photo could not be saved.
    // Disk full.".
    return m_detail.isEmpty() ? text : text + QLatin1Char(' ') + m_detail;
}

QString PhotoLibraryError::localizedRecoverySuggestion() const {
    switch (m_code) {
    case AccessDenied:
        return QStringLiteral("Allow this application to use your photos, then try again.");
    case InvalidData:
        return QStringLiteral("Try saving a different image.");
    case WriteFailed:
        break;
    }
    // WriteFailed breaks out of the switch to reach this line.
    return QStringLiteral("Make some free space on the device, then try again.");
}

} // namespace platform
