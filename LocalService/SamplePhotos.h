#pragma once

#include <QString>

#include <optional>

namespace platform {
class Bundle;
}

// The application's three sample photos, which tasks name by fixed paths on the sample
// host ("/lumatic/samples/1.jpg" to "3.jpg"); the files are the bundle's "sample_1.jpg" to
// "sample_3.jpg".
class SamplePhotos {
public:
    static constexpr int kCount = 3;
    // The portrait; the others are a landscape (1) and a city at dusk (3).
    static constexpr int kFace = 2;

    explicit SamplePhotos(const platform::Bundle &bundle);

    // "/lumatic/samples/<number>.jpg"
    static QString relativePath(int number);
    // The number a path of that form names; nothing for any other path.
    static std::optional<int> numberOf(const QString &relativePath);
    // The bundle file of sample `number`; empty when the number is not 1 to kCount or the
    // bundle does not hold the file.
    QString filePath(int number) const;

private:
    const platform::Bundle &m_bundle;
};
