/*
 * Registers a throwaway desktop application for tests. The constructor writes a logging shell
 * script into a temporary folder, a desktop entry that runs it, and default-application lines in
 * mimeapps.list; the destructor takes the entry and those lines away again. receivedFiles() reads
 * back what the script logged. entryPath() and mimeAppsPath() are looked up through QStandardPaths
 * on each call, so they follow the XDG variables that onlyApplicationsIn() sets.
 */
#include "DesktopReceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool writeText(const QString &path, const QString &text) {
    QFile file(path);
    // Compares the number of bytes written with the UTF-8 size, so a short write counts as a
    // failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

DesktopReceiver::DesktopReceiver(const QString &id, const QString &name,
                                 const QStringList &mimeTypes)
    : m_id(id), m_mimeTypes(mimeTypes) {
    const QString script = m_folder.filePath(QStringLiteral("receive.sh"));
    const QString log = m_folder.filePath(QStringLiteral("received.txt"));
    // A scheme handler is given the URL, a file type's receiver the file's path.
    const bool schemes = std::all_of(mimeTypes.begin(), mimeTypes.end(), [](const QString &type) {
        return type.startsWith(QLatin1String("x-scheme-handler/"));
    });
    // The && chain stops at the first failing step, which leaves m_ready false and writes nothing
    // further; mimeapps.list is touched only once the entry exists.
    m_ready =
        m_folder.isValid() &&
        writeText(script, QStringLiteral("#!/bin/sh\nfor f in \"$@\"; do printf '%s\\n' "
                                         "\"$f\" >> '%1'; done\n")
                              .arg(log)) &&
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
        QDir().mkpath(QFileInfo(entryPath()).absolutePath()) &&
        writeText(entryPath(),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n"
                                 "Exec=%2 %3\nMimeType=%4;\n")
                      .arg(name, script, schemes ? QStringLiteral("%u") : QStringLiteral("%f"),
                           mimeTypes.join(QLatin1Char(';'))));
    if (!m_ready)
        return;
    QDir().mkpath(QFileInfo(mimeAppsPath()).absolutePath());
    // Existing type=entry lines are kept, and this entry's lines are appended after them.
    QStringList lines = defaultLines();
    for (const QString &type : mimeTypes)
        lines.append(type + QLatin1Char('=') + entryId());
    m_ready = writeDefaults(lines);
}

bool DesktopReceiver::onlyApplicationsIn(const QString &folder) {
    const QDir root(folder);
    if (!root.mkpath(QStringLiteral("config")) || !root.mkpath(QStringLiteral("data")))
        return false;
    const QByteArray config = QFile::encodeName(root.filePath(QStringLiteral("config")));
    const QByteArray data = QFile::encodeName(root.filePath(QStringLiteral("data")));
    return qputenv("XDG_CONFIG_HOME", config) && qputenv("XDG_CONFIG_DIRS", config) &&
           qputenv("XDG_DATA_HOME", data) && qputenv("XDG_DATA_DIRS", data);
}

std::unique_ptr<DesktopReceiver> DesktopReceiver::mailProgram() {
    return std::make_unique<DesktopReceiver>(
        QStringLiteral("kelvo-test-mail"), QStringLiteral("Test mail"),
        QStringList{QStringLiteral("x-scheme-handler/mailto")});
}

DesktopReceiver::~DesktopReceiver() {
    QFile::remove(entryPath());
    QStringList lines = defaultLines();
    // Drops only the lines ending in '=' plus this entry's id, which leaves other receivers'
    // defaults in place.
    lines.removeIf(
        [this](const QString &line) { return line.endsWith(QLatin1Char('=') + entryId()); });
    writeDefaults(lines);
}

// The "type=entry" lines of mimeapps.list (QSettings would take the "/" in a type for a group).
QStringList DesktopReceiver::defaultLines() {
    QFile file(mimeAppsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The group header and any other line without '=' are dropped; writeDefaults() puts a single
    // [Default Applications] header back on top.
    lines.removeIf([](const QString &line) { return !line.contains(QLatin1Char('=')); });
    return lines;
}

bool DesktopReceiver::writeDefaults(const QStringList &lines) {
    return writeText(mimeAppsPath(), QStringLiteral("[Default Applications]\n") +
                                         lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QString DesktopReceiver::entryPath() const {
    return QDir(dataHome()).filePath(QStringLiteral("applications/") + entryId());
}

QString DesktopReceiver::mimeAppsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mimeapps.list"));
}

QStringList DesktopReceiver::receivedFiles() const {
    QFile file(m_folder.filePath(QStringLiteral("received.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each argument the script saw is one line; blank lines are skipped.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
