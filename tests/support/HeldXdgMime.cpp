/*
 * Writes a shell script named xdg-mime into a temporary folder and puts that folder first on PATH,
 * so the application's look-ups run it. The script and this class talk through files in that
 * folder: calls.log lists each scheme asked for, started holds the held process's id, and the
 * presence of release lets it answer.
 */
#include "HeldXdgMime.h"

#include "Platform/Services/UrlHandlers.h"

#include <QFile>
#include <QTest>

#include <signal.h>

namespace {

// The scheme is the third argument with its x-scheme-handler/ prefix cut off. The process id is
// written to a temporary file and then renamed, so started is never read half-written. The loop
// checks for release every 0.05 s, up to 400 times, which is 20 s.
const char *const kTool = R"(#!/bin/sh
dir=$(dirname "$0")
scheme=${3#x-scheme-handler/}
echo "$scheme" >> "$dir/calls.log"
[ "$scheme" = mirellelab ] || exit 0
echo $$ > "$dir/started.tmp" && mv "$dir/started.tmp" "$dir/started"
i=0
while [ ! -e "$dir/release" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done
echo mirellelab.desktop
)";

QByteArray fileText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HeldXdgMime::HeldXdgMime() {
    QFile tool(m_bin.filePath(QStringLiteral("xdg-mime")));
    if (!m_bin.isValid() || !tool.open(QIODevice::WriteOnly) || tool.write(kTool) < 0)
        return;
    tool.close();
    // Grants owner read, write and execute; without execute permission, a PATH lookup would not
    // run it.
    if (!tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    m_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    // Clearing these keeps earlier answers from bypassing the script.
    platform::UrlHandlers::clearTestingAnswers();
    platform::UrlHandlers::clearCache();
    m_ready = true;
}

HeldXdgMime::~HeldXdgMime() {
    // PATH is restored only if it was changed. The cache is cleared either way, so answers the
    // script gave do not outlive it.
    if (m_ready)
        qputenv("PATH", m_path);
    platform::UrlHandlers::clearCache();
}

bool HeldXdgMime::stillAsking() const {
    const QString started = m_bin.filePath(QStringLiteral("started"));
    if (!QTest::qWaitFor([&started] { return QFile::exists(started); }))
        return false;
    const pid_t asking = pid_t(fileText(started).trimmed().toInt());
    // Signal 0 sends nothing and only checks that the process exists, which is also true of one
    // that has exited but was not waited for.
    return asking > 0 && ::kill(asking, 0) == 0;
}

bool HeldXdgMime::release() {
    return QFile(m_bin.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly);
}

bool HeldXdgMime::hold() {
    const QString started = m_bin.filePath(QStringLiteral("started"));
    // QFile::remove fails on a missing file, so hold() answers false unless release() made the
    // file. Removing started makes stillAsking() wait for the next look-up's id.
    return QFile::remove(m_bin.filePath(QStringLiteral("release"))) &&
           (!QFile::exists(started) || QFile::remove(started));
}

int HeldXdgMime::calls(const QString &scheme) const {
    // Counts whole lines equal to the scheme; a missing log reads as empty and counts 0.
    return int(QString::fromUtf8(fileText(m_bin.filePath(QStringLiteral("calls.log"))))
                   .split(QLatin1Char('\n'))
                   .count(scheme));
}
