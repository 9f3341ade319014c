/*
 * Parses and checks the program's arguments with QCommandLineParser. The constructor declares
 * every option and then calls read(), which rejects parse errors, stray words, empty values and
 * values outside an option's allowed set. Each refusal sets m_error, and m_status stays Invalid
 * unless read() succeeds. The three string fields are filled only after every check has passed,
 * while the idiom and the orientation are stored as soon as each one is read.
 */
#include "CommandLine.h"

namespace platform {

namespace {

// Long names without their dashes; each constant is used to declare the option and to query it
// with isSet() and value(), so one string serves all three.
const QString idiomOption = QStringLiteral("idiom");
const QString homeOption = QStringLiteral("home");
const QString settingsOption = QStringLiteral("settings");
const QString urlOption = QStringLiteral("url");
const QString sourceApplicationOption = QStringLiteral("source-application");
const QString helpOption = QStringLiteral("help");
const QString orientationOption = QStringLiteral("orientation");

} // namespace

CommandLine::CommandLine(const QStringList &arguments) {
    m_parser.setApplicationDescription(QStringLiteral("Kelvo, a photo-effects application."));
    // Not addHelpOption(): its "--help-all" lists Qt's own options, which this program's help
    // cannot show.
    m_parser.addOptions({
        {{QStringLiteral("h"), helpOption}, QStringLiteral("Displays these options and exits.")},
        {idiomOption,
         QStringLiteral("The window and screens of a phone (320x568 points) or of a tablet "
                        "(768x1024); default: phone."),
         QStringLiteral("phone|tablet")},
        {homeOption,
         QStringLiteral("The folder that holds all the application's data (caches, documents, "
                        "preferences, photo library); made when missing, it must be writable. "
                        "Default: KELVO_HOME, else the user's standard folders."),
         QStringLiteral("DIR")},
        {settingsOption,
         QStringLiteral("The service settings file (base addresses, ids and keys); default: "
                        "ServiceSettings.json in the home folder, over the bundle's defaults."),
         QStringLiteral("FILE")},
        {urlOption,
         QStringLiteral("A URL another application hands over, opened once the application "
                        "has launched."),
         QStringLiteral("URL")},
        {sourceApplicationOption,
         QStringLiteral("The bundle identifier of the application that launched this one "
                        "(com.facebook.Messenger marks a launch from Messenger)."),
         QStringLiteral("NAME")},
        {orientationOption,
         QStringLiteral("How the tablet is held at start: portrait (the default) or landscape; "
                        "Ctrl+R turns it while the application runs."),
         QStringLiteral("portrait|landscape")},
    });
    // When read() fails, m_status keeps its initial Invalid.
    if (read(arguments))
        m_status = m_parser.isSet(helpOption) ? Status::HelpRequested : Status::Valid;
}

QString CommandLine::helpText() const {
    return m_parser.helpText();
}

bool CommandLine::read(const QStringList &arguments) {
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    // A help request skips every other check, so "--help --idiom watch" gives HelpRequested rather
    // than Invalid, and the fields stay unset.
    if (m_parser.isSet(helpOption))
        return true;
    // Any bare word, such as a lone "photo.jpg", is refused; only the first one is named in the
    // error.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("Unexpected argument '%1'.")
                      .arg(m_parser.positionalArguments().constFirst());
        return false;
    }
    // "--home=" is set but empty; it is refused here, because later an empty home or settings
    // value would silently mean "not given".
    for (const QString &name : {idiomOption, homeOption, settingsOption, urlOption,
                                sourceApplicationOption, orientationOption}) {
        if (m_parser.isSet(name) && m_parser.value(name).isEmpty()) {
            m_error = QStringLiteral("Option '%1' needs a value.").arg(name);
            return false;
        }
    }

    // Without --idiom, m_idiom stays nullopt and the caller keeps its own default.
    if (m_parser.isSet(idiomOption)) {
        const QString idiom = m_parser.value(idiomOption);
        if (idiom == QLatin1String("phone")) {
            m_idiom = Device::Idiom::Phone;
        } else if (idiom == QLatin1String("tablet")) {
            m_idiom = Device::Idiom::Pad;
        } else {
            m_error = QStringLiteral("Option 'idiom' takes phone or tablet, not '%1'.").arg(idiom);
            return false;
        }
    }
    if (m_parser.isSet(orientationOption)) {
        const QString orientation = m_parser.value(orientationOption);
        // Compared with exact case, so "Landscape" is refused.
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape")) {
            m_error = QStringLiteral("Option 'orientation' takes portrait or landscape, not '%1'.")
                          .arg(orientation);
            return false;
        }
        // m_idiom was read just above, so "--orientation landscape" is accepted only together with
        // "--idiom tablet"; "portrait" is accepted with either idiom.
        m_landscape = orientation == QLatin1String("landscape");
        // Only the tablet turns.
        if (m_landscape && m_idiom != Device::Idiom::Pad) {
            m_error = QStringLiteral("Option 'orientation' landscape needs '--idiom tablet'.");
            return false;
        }
    }
    if (m_parser.isSet(urlOption)) {
        const QString url = m_parser.value(urlOption);
        // StrictMode makes QUrl refuse malformed text instead of repairing it; a relative URL such
        // as "photos/1" can be valid but has no scheme, so the next check refuses it too.
        m_url = QUrl(url, QUrl::StrictMode);
        if (!m_url.isValid() || m_url.scheme().isEmpty()) {
            // Cleared so that url() stays empty after a refusal.
            m_url.clear();
            m_error = QStringLiteral("Option 'url' takes an absolute URL, not '%1'.").arg(url);
            return false;
        }
    }
    // value() gives an empty string for an option that was not given, which is the header's "empty
    // when not given".
    m_home = m_parser.value(homeOption);
    m_settingsFile = m_parser.value(settingsOption);
    m_sourceApplication = m_parser.value(sourceApplicationOption);
    return true;
}

} // namespace platform
