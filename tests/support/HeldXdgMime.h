#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A stand-in for the desktop's xdg-mime, first on PATH while it lives, with no answer of the
// application's kept: it notes each scheme asked for and names no handler, except for
// "mirellelab", whose handler it names only once released (or after 20 s), having noted its
// process id first.
class HeldXdgMime {
public:
    HeldXdgMime();
    ~HeldXdgMime();
    HeldXdgMime(const HeldXdgMime &) = delete;
    HeldXdgMime &operator=(const HeldXdgMime &) = delete;

    bool isReady() const { return m_ready; }
    // Whether a look-up of "mirellelab" has started and still runs: nobody waited for it or
    // ended it.
    bool stillAsking() const;
    // The look-ups held now and later answer; hold() holds the later ones again.
    bool release();
    bool hold();
    // How often the scheme was asked for.
    int calls(const QString &scheme) const;

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
    bool m_ready = false;
};
