/*
 * Builds the size and quality profile of a level and carries it through a keyed archive as seven
 * int32 values under fixed keys. The constructor fills the numbers only for levels 0 to 2, getType
 * turns the level into a localized title from the main bundle, and encoding and decoding use the
 * same keys, so a decoded profile reads back what was written.
 */
#include "TWSettings.h"

#include "Platform/Core/Bundle.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"

// A level outside 0 to 2 returns early, so every size and quality keeps its 0 default while the
// level itself is still recorded; TWSettings(5) keeps type 5 with all numbers 0.
TWSettings::TWSettings(qint32 type) : m_currentType(type) {
    if (type < 0 || type > 2)
        return;
    // Mid holds the numbers of low; only high asks for larger previews.
    m_imageSizePreview = type == 2 ? 1200 : 1000;
    m_imageSizeDownload = 1600;
    m_imageSizeUpload = 1600;
    m_imageQualityPreview = 85;
    m_imageQualityDownload = 80;
    m_imageQualityUpload = 80;
}

QString TWSettings::getType() const {
    switch (m_currentType) {
    case 0:
        return platform::Bundle::main().localizedString(
            QStringLiteral("screen_settings_low_title"));
    case 1:
        return platform::Bundle::main().localizedString(
            QStringLiteral("screen_settings_mid_title"));
    case 2:
        return platform::Bundle::main().localizedString(
            QStringLiteral("screen_settings_high_title"));
    default:
        // Any other level, such as a decoded type 3, has no title and gives an empty string.
        return {};
    }
}

void TWSettings::encodeWithCoder(platform::KeyedArchiver &coder) const {
    coder.encodeInt32(m_imageSizePreview, QStringLiteral("imageSizePreview"));
    coder.encodeInt32(m_imageSizeDownload, QStringLiteral("imageSizeDownload"));
    coder.encodeInt32(m_imageSizeUpload, QStringLiteral("imageSizeUpload"));
    coder.encodeInt32(m_imageQualityPreview, QStringLiteral("imageQualityPreview"));
    coder.encodeInt32(m_imageQualityDownload, QStringLiteral("imageQualityDownload"));
    coder.encodeInt32(m_imageQualityUpload, QStringLiteral("imageQualityUpload"));
    coder.encodeInt32(m_currentType, QStringLiteral("type"));
}

// The decoded type is not range checked; getType covers an out-of-range level by returning empty.
void TWSettings::initWithCoder(platform::KeyedUnarchiver &coder) {
    m_imageSizePreview = coder.decodeInt32(QStringLiteral("imageSizePreview"));
    m_imageSizeDownload = coder.decodeInt32(QStringLiteral("imageSizeDownload"));
    m_imageSizeUpload = coder.decodeInt32(QStringLiteral("imageSizeUpload"));
    m_imageQualityPreview = coder.decodeInt32(QStringLiteral("imageQualityPreview"));
    m_imageQualityDownload = coder.decodeInt32(QStringLiteral("imageQualityDownload"));
    m_imageQualityUpload = coder.decodeInt32(QStringLiteral("imageQualityUpload"));
    m_currentType = coder.decodeInt32(QStringLiteral("type"));
}
