#pragma once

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
};

} // namespace platform
