#pragma once

#include <QString>

namespace platform {

// Why the photo library could not do what it was asked, with a text for the user.
class PhotoLibraryError {
public:
    enum Code {
        WriteFailed = -3300,
        InvalidData = -3302,
        // The user or the system refused the application access to the photo library.
        AccessDenied = -3310,
    };

    explicit PhotoLibraryError(Code code, const QString &detail = {});

    int code() const { return m_code; }
    // What went wrong, with the detail the library found.
    QString localizedDescription() const;
    // What the user can do about it.
    QString localizedRecoverySuggestion() const;

private:
    Code m_code;
    QString m_detail;
};

} // namespace platform
