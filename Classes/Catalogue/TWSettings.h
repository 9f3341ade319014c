#pragma once

#include "Platform/Core/Codable.h"

#include <QString>

// An image size and quality profile of one level: 0 low, 1 mid, 2 high.
class TWSettings : public platform::Codable {
public:
    // The profile of a level; any other level has every size and quality 0.
    explicit TWSettings(qint32 type = 0);

    QString archiveClassName() const override { return QStringLiteral("TWSettings"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

    // The level's localized title; empty for a level other than 0, 1 and 2.
    QString getType() const;
    qint32 currentType() const { return m_currentType; }

    qint32 imageSizePreview() const { return m_imageSizePreview; }
    void setImageSizePreview(qint32 value) { m_imageSizePreview = value; }
    qint32 imageSizeDownload() const { return m_imageSizeDownload; }
    void setImageSizeDownload(qint32 value) { m_imageSizeDownload = value; }
    qint32 imageSizeUpload() const { return m_imageSizeUpload; }
    void setImageSizeUpload(qint32 value) { m_imageSizeUpload = value; }
    qint32 imageQualityPreview() const { return m_imageQualityPreview; }
    void setImageQualityPreview(qint32 value) { m_imageQualityPreview = value; }
    qint32 imageQualityDownload() const { return m_imageQualityDownload; }
    void setImageQualityDownload(qint32 value) { m_imageQualityDownload = value; }
    qint32 imageQualityUpload() const { return m_imageQualityUpload; }
    void setImageQualityUpload(qint32 value) { m_imageQualityUpload = value; }

private:
    qint32 m_imageSizePreview = 0;
    qint32 m_imageSizeDownload = 0;
    qint32 m_imageSizeUpload = 0;
    qint32 m_imageQualityPreview = 0;
    qint32 m_imageQualityDownload = 0;
    qint32 m_imageQualityUpload = 0;
    qint32 m_currentType = 0;
};
