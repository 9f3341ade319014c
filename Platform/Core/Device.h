#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// The device the application runs as: its interface idiom (chosen at start-up), and the
// facts the event log reports about the machine.
class Device {
public:
    enum class Idiom { Phone, Pad };

    static Idiom idiom();
    static void setIdiom(Idiom idiom);
    static bool isPad() { return idiom() == Idiom::Pad; }

    // The machine field of uname(2), e.g. "x86_64"; empty when uname fails.
    static QString machineName();
    // The operating system's release, VERSION_ID of os-release (e.g. "12"), which is what a
    // user calls the system's version; the kernel release when os-release names none.
    static QString systemVersion();
    // The system locale's two-letter territory code, e.g. "AT"; empty when it names none.
    static QString countryCode();
    // The language part of the first of the user's interface languages, e.g. "de" for
    // "de-AT"; "en" for the C locale, whose messages are English.
    static QString preferredLanguage();

    // The two rules above for a given locale.
    static QString countryCodeOf(const QLocale &locale);
    static QString preferredLanguageOf(const QLocale &locale);
};

} // namespace platform
