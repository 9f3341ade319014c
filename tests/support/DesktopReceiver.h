#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A desktop application that only notes the files it is started on: a desktop entry in
// $XDG_DATA_HOME/applications running a small script, made the default application for the
// given MIME types in $XDG_CONFIG_HOME/mimeapps.list. Removed again when it goes. For URL
// schemes ("x-scheme-handler/mailto") it notes the URLs it is started on.
class DesktopReceiver {
public:
    DesktopReceiver(const QString &id, const QString &name, const QStringList &mimeTypes);
    // Points the XDG folders (homes and search lists) at "config" and "data" in folder, so
    // that only the receivers made after it are found, not the machine's own applications.
    static bool onlyApplicationsIn(const QString &folder);
    // The desktop's mail program, given "mailto:" URLs.
    static std::unique_ptr<DesktopReceiver> mailProgram();
    ~DesktopReceiver();
    DesktopReceiver(const DesktopReceiver &) = delete;
    DesktopReceiver &operator=(const DesktopReceiver &) = delete;

    bool isReady() const { return m_ready; }
    // "<id>.desktop"
    QString entryId() const { return m_id + QStringLiteral(".desktop"); }
    // The files it was started on so far, in order.
    QStringList receivedFiles() const;

private:
    QString entryPath() const;
    static QString mimeAppsPath();
    static QStringList defaultLines();
    static bool writeDefaults(const QStringList &lines);

    QString m_id;
    QStringList m_mimeTypes;
    QTemporaryDir m_folder;
    bool m_ready = false;
};
