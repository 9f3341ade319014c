/*
 * Carries a catalogue template through a keyed archive and reports its screen progress to the
 * catalogue context. Encoding always writes the title, group, aspects, id and new flag, and writes
 * each flag and count only when it is set. Decoding reads every key back, with the aspects going
 * through a check that turns the nested list into doubles or fails the coder. setMode notifies the
 * current context, when there is one, before storing the mode.
 */
#include "Template.h"

#include "ArchiveClasses.h"
#include "CatalogueContext.h"
#include "Platform/Core/KeyedArchiver.h"
#include "Platform/Core/KeyedUnarchiver.h"

#include <cmath>

namespace {

bool isNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A list of lists of numbers, kept as doubles; anything else refuses the archive, since
// the crop screen reads the ratios as numbers, and frames a photo by them: a ratio must be
// a finite number above 0.
QVariantList decodeAspects(platform::KeyedUnarchiver &coder) {
    // An absent key, or a coder that has already failed, yields an empty list without raising a
    // new error.
    const QVariant value = coder.decodeObject(QStringLiteral("aspects"));
    if (!value.isValid() || coder.hasFailed())
        return {};
    const auto refuse = [&coder] {
        coder.failWithError(
            QStringLiteral("\"aspects\" is not a list of lists of finite positive numbers"));
        return QVariantList();
    };
    if (value.typeId() != QMetaType::QVariantList)
        return refuse();
    QVariantList aspects;
    for (const QVariant &slot : value.toList()) {
        if (slot.typeId() != QMetaType::QVariantList)
            return refuse();
        QVariantList ratios;
        for (const QVariant &ratio : slot.toList()) {
            // The conversion runs before the type test, so a non-number becomes 0 here, but
            // isNumber rejects it anyway; [[1.5, 0]] is refused for the 0, and [[1, "2"]] for the
            // string.
            const double number = ratio.toDouble();
            if (!isNumber(ratio) || !std::isfinite(number) || number <= 0)
                return refuse();
            ratios.append(number);
        }
        // Each slot keeps its own list, so [[1, 2], [0.75]] decodes as two slots holding 1.0 and
        // 2.0, then 0.75.
        aspects.append(QVariant(ratios));
    }
    return aspects;
}

} // namespace

void Template::encodeWithCoder(platform::KeyedArchiver &coder) const {
    coder.encodeObject(m_title, QStringLiteral("title"));
    coder.encodeObject(m_group, QStringLiteral("group"));
    if (m_isFaceDetection)
        coder.encodeBool(true, QStringLiteral("isFaceDetection"));
    if (m_isText)
        coder.encodeBool(true, QStringLiteral("isText"));
    if (m_supportsAnimation)
        coder.encodeBool(true, QStringLiteral("animated"));
    if (m_mphotosstrong != 0)
        coder.encodeInt32(m_mphotosstrong, QStringLiteral("mphotosstrong"));
    if (m_mphotos != 0)
        coder.encodeInt32(m_mphotos, QStringLiteral("mphotos"));
    if (m_templateType != 0)
        coder.encodeInt32(m_templateType, QStringLiteral("templateType"));
    coder.encodeObject(m_aspects, QStringLiteral("aspects"));
    coder.encodeInt64(m_templateId, QStringLiteral("templateId"));
    coder.encodeBool(m_templateNew, QStringLiteral("templateNew"));
}

void Template::initWithCoder(platform::KeyedUnarchiver &coder) {
    m_title = ArchiveClasses::decodeText(coder, QStringLiteral("title"));
    m_group = ArchiveClasses::decodeText(coder, QStringLiteral("group"));
    m_isFaceDetection = coder.decodeBool(QStringLiteral("isFaceDetection"));
    m_isText = coder.decodeBool(QStringLiteral("isText"));
    m_supportsAnimation = coder.decodeBool(QStringLiteral("animated"));
    m_mphotosstrong = coder.decodeInt32(QStringLiteral("mphotosstrong"));
    m_mphotos = coder.decodeInt32(QStringLiteral("mphotos"));
    m_templateType = coder.decodeInt32(QStringLiteral("templateType"));
    // A refused aspects list leaves the aspects empty and the coder failed, yet the id and new
    // flag after it are still read.
    m_aspects = decodeAspects(coder);
    m_templateId = coder.decodeInt64(QStringLiteral("templateId"));
    m_templateNew = coder.decodeBool(QStringLiteral("templateNew"));
}

void Template::setMode(qint32 mode) {
    // Without a current context the mode is only stored; modes other than 1 and 2 are stored with
    // no notification, and the notification always comes before the stored mode changes.
    if (CatalogueContext *context = CatalogueContext::current()) {
        if (mode == 1)
            context->watchTemplateById(m_templateId);
        else if (mode == 2)
            context->processTemplateById(m_templateId);
    }
    m_mode = mode;
}
