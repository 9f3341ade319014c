#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// An application of the desktop, known by its desktop entry: the default handler of a MIME
// type as GIO reports it (`gio mime`), launched on files through GIO (`gio launch`). Tests
// point XDG_DATA_HOME and XDG_CONFIG_HOME at entries and a mimeapps.list of their own.
class DesktopApplication {
public:
    // How long `gio mime` may take.
    static constexpr int lookupTimeoutMs = 3000;

    // The desktop's default application for the type; nothing when there is none, its entry
    // cannot be found or GIO does not answer.
    static std::optional<DesktopApplication> defaultForMimeType(const QString &mimeType);

    // The entry's id, e.g. "org.example.Viewer.desktop".
    QString id() const { return m_id; }
    QString entryPath() const { return m_entryPath; }
    // The entry's "Name", else its id.
    QString name() const { return m_name; }

    // Starts the application on the files and returns without waiting for it; false when it
    // could not be started.
    bool launch(const QStringList &files) const;

private:
    DesktopApplication(const QString &id, const QString &entryPath, const QString &name);

    QString m_id;
    QString m_entryPath;
    QString m_name;
};

} // namespace platform
