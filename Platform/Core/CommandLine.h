#pragma once

#include "Device.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {

// The program's command line, read with QCommandLineParser: "--idiom phone|tablet", "--home
// DIR", "--settings FILE", "--orientation portrait|landscape" (the tablet only), and as launch
// options "--url URL" and "--source-application NAME".
// An option given twice takes its last value.
class CommandLine {
public:
    enum class Status {
        Valid,
        HelpRequested,
        // errorText() says what is wrong.
        Invalid,
    };

    // The first argument is the program.
    explicit CommandLine(const QStringList &arguments);
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    Status status() const { return m_status; }
    QString errorText() const { return m_error; }
    // The usage line and every option.
    QString helpText() const;

    // Each empty (or nullopt) when not given.
    std::optional<Device::Idiom> idiom() const { return m_idiom; }
    QString home() const { return m_home; }
    QString settingsFile() const { return m_settingsFile; }
    // Absolute, with a scheme.
    QUrl url() const { return m_url; }
    QString sourceApplication() const { return m_sourceApplication; }
    // "--orientation landscape": the tablet starts turned.
    bool landscape() const { return m_landscape; }

private:
    bool read(const QStringList &arguments);

    QCommandLineParser m_parser;
    Status m_status = Status::Invalid;
    QString m_error;
    std::optional<Device::Idiom> m_idiom;
    QString m_home;
    QString m_settingsFile;
    QUrl m_url;
    QString m_sourceApplication;
    bool m_landscape = false;
};

} // namespace platform
