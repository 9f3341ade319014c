/*
 * Maps the three sample photos between their fixed request paths and the bundle's resource files.
 */
#include "SamplePhotos.h"

#include "Platform/Core/Bundle.h"

SamplePhotos::SamplePhotos(const platform::Bundle &bundle) : m_bundle(bundle) {}

QString SamplePhotos::relativePath(int number) {
    return QStringLiteral("/lumatic/samples/%1.jpg").arg(number);
}

// Matches only generated paths, so "/lumatic/samples/01.jpg" and "/lumatic/samples/4.jpg" give
// nothing.
std::optional<int> SamplePhotos::numberOf(const QString &relativePath) {
    for (int number = 1; number <= kCount; ++number) {
        if (relativePath == SamplePhotos::relativePath(number))
            return number;
    }
    return std::nullopt;
}

QString SamplePhotos::filePath(int number) const {
    // Out-of-range numbers return empty before the bundle is asked.
    if (number < 1 || number > kCount)
        return {};
    return m_bundle.pathForResource(QStringLiteral("sample_%1").arg(number), QStringLiteral("jpg"));
}
