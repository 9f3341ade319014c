#pragma once

#include "Platform/Core/Codable.h"

#include <QString>
#include <QVariantList>

// One effect of the catalogue. Made by decoding the catalogue archive; the flags and
// counts are written only when set, so an absent key reads back as NO or 0.
class Template : public platform::Codable {
public:
    Template() = default;

    QString archiveClassName() const override { return QStringLiteral("Template"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The name of the group the template belongs to.
    QString group() const { return m_group; }
    void setGroup(const QString &group) { m_group = group; }

    bool isFaceDetection() const { return m_isFaceDetection; }
    void setIsFaceDetection(bool value) { m_isFaceDetection = value; }
    bool isText() const { return m_isText; }
    void setIsText(bool value) { m_isText = value; }
    bool supportsAnimation() const { return m_supportsAnimation; }
    void setSupportsAnimation(bool value) { m_supportsAnimation = value; }

    // The exact number of photos; 0 when not fixed.
    qint32 mphotosstrong() const { return m_mphotosstrong; }
    void setMphotosstrong(qint32 value) { m_mphotosstrong = value; }
    // Without a fixed count, the largest number of photos; 0 means a single photo.
    qint32 mphotos() const { return m_mphotos; }
    void setMphotos(qint32 value) { m_mphotos = value; }
    qint32 templateType() const { return m_templateType; }
    void setTemplateType(qint32 value) { m_templateType = value; }

    // One entry per photo slot: the crop ratios (width / height, as doubles) allowed there.
    QVariantList aspects() const { return m_aspects; }
    void setAspects(const QVariantList &aspects) { m_aspects = aspects; }

    qint64 templateId() const { return m_templateId; }
    void setTemplateId(qint64 value) { m_templateId = value; }
    bool isNew() const { return m_templateNew; }
    void setTemplateNew(bool value) { m_templateNew = value; }

    // 1 once the template's photo screen has opened, 2 once its result has been shown.
    // Not archived. Modes 1 and 2 are recorded in the event log's template lists first.
    qint32 mode() const { return m_mode; }
    void setMode(qint32 mode);

    // Templates are the same effect when their titles are.
    bool operator==(const Template &other) const { return m_title == other.m_title; }

private:
    QString m_title;
    QString m_group;
    bool m_isFaceDetection = false;
    bool m_isText = false;
    bool m_supportsAnimation = false;
    qint32 m_mphotosstrong = 0;
    qint32 m_mphotos = 0;
    qint32 m_templateType = 0;
    QVariantList m_aspects;
    qint64 m_templateId = 0;
    bool m_templateNew = false;
    qint32 m_mode = 0;
};
