/*
 * Finds the desktop's default application for a MIME type by running `gio mime` and reading the
 * first line of its answer, then looks up the named desktop entry among the application folders
 * and reads its display name from it. Launching passes the entry path and the files to `gio
 * launch` as separate arguments. Only text shaped like a MIME type, and an answer naming a bare
 * ".desktop" id, ever get as far as a file lookup.
 */
#include "DesktopApplication.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

// A MIME type as shared-mime-info writes them; anything else never reaches the command line.
bool isMimeType(const QString &text) {
    // Both halves must start with a letter or digit, so "image/png" and
    // "application/x-com.example.sketch" match, while "image/" and "-x/y" do not; the pattern is
    // static, so it is compiled once.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*$"));
    // The length cap keeps absurdly long text off the command line even when it fits the pattern.
    return text.size() <= 255 && pattern.match(text).hasMatch();
}

} // namespace

DesktopApplication::DesktopApplication(const QString &id, const QString &entryPath,
                                       const QString &name)
    : m_id(id), m_entryPath(entryPath), m_name(name) {}

std::optional<DesktopApplication> DesktopApplication::defaultForMimeType(const QString &mimeType) {
    if (!isMimeType(mimeType))
        return std::nullopt;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The answer is parsed: keep it in one language.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("gio"), {QStringLiteral("mime"), mimeType});
    // A missing or hung gio yields nothing instead of blocking the caller: starting and running
    // each get lookupTimeoutMs.
    if (!process.waitForStarted(lookupTimeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(lookupTimeoutMs)) {
        // Killing and then waiting again reaps the child before the QProcess is destroyed at the
        // end of this function.
        process.kill();
        process.waitForFinished(lookupTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    // "Default application for 'type': some.desktop"
    const QString firstLine =
        QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    if (!firstLine.startsWith(QLatin1String("Default application for ")))
        return std::nullopt;
    // Takes the text after the last ": ", so "Default application for 'image/png':
    // org.example.Viewer.desktop" gives "org.example.Viewer.desktop".
    const QString id = firstLine.section(QStringLiteral(": "), -1).trimmed();
    // An id with "/" would be a path, and the lookup below could then leave the application
    // folders.
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString entryPath = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (entryPath.isEmpty())
        return std::nullopt;
    // Desktop entries are key=value groups, so INI format can read the plain "Name" key of the
    // "[Desktop Entry]" group.
    QSettings entry(entryPath, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString name = entry.value(QStringLiteral("Name")).toString();
    return DesktopApplication(id, entryPath, name.isEmpty() ? id : name);
}

bool DesktopApplication::launch(const QStringList &files) const {
    // The entry and the files go as single arguments: no shell sees them.
    return QProcess::startDetached(QStringLiteral("gio"),
                                   QStringList{QStringLiteral("launch"), m_entryPath} + files);
}

} // namespace platform
