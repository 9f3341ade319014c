#pragma once

#include <QMutex>
#include <QString>

#include <memory>

namespace platform {

// A pasteboard holding one text. The general pasteboard is the system clipboard (when the
// process runs a GUI application; else a text kept in the process). Named pasteboards are
// shared by every process of the user: each is a small file in "tarnwell-pasteboards" under
// the user's runtime folder, or under the data folder once it is made persistent, so it
// outlives the session. Every read goes to the file, so another process's change is seen.
class Pasteboard {
public:
    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The named pasteboard; when there is none, a new empty one if `create`, else null. Null
    // also for an empty name or one too long to be kept.
    static std::shared_ptr<Pasteboard> withName(const QString &name, bool create);
    // Removes the named pasteboard and its text; nothing when there is none.
    static void removePasteboardWithName(const QString &name);

    // Other folders for the runtime and persistent pasteboards (tests); empty texts go back
    // to the user's folders.
    static void setStorageDirectories(const QString &runtimeDirectory,
                                      const QString &persistentDirectory);

    QString name() const { return m_name; }
    bool isGeneral() const { return m_general; }

    // The text; a null QString when the pasteboard holds none.
    QString string() const;
    // A null QString clears the text. A named pasteboard removed meanwhile is made again.
    void setString(const QString &text);

    bool isPersistent() const;
    // Moves a named pasteboard between the runtime and the data folder; the general one is
    // always persistent.
    void setPersistent(bool persistent);

private:
    Pasteboard(const QString &name, bool general);

    mutable QMutex m_mutex;
    QString m_name;
    bool m_general = false;
    // The general pasteboard's text when there is no GUI clipboard.
    QString m_localText;
};

} // namespace platform
