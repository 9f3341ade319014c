#pragma once

#include <QString>

class ProcessInfo;

// The options of the next processing run, kept in the user defaults between the screens.
class PerRunOptions {
public:
    static const QString textKey;
    static const QString animationKey;
    static const QString watermarkKey;
    static const QString faceAutocropKey;
    static const QString cartoonEffectKey;

    // Gives the request the stored options: the caption, the logo, and the animation for a
    // template that animates. A caricature request also takes morphing, face crop and
    // cartoon style, and never the logo.
    static void applyTo(ProcessInfo &request, bool templateAnimates);
};
