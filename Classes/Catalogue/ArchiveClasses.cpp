/*
 * Registers the catalogue's archived classes by name once per process and gives decoders a
 * type-checked way to read text.
 */
#include "ArchiveClasses.h"

#include "Group.h"
#include "Platform/Core/ArchiveClassRegistry.h"
#include "Platform/Core/KeyedUnarchiver.h"
#include "TWSettings.h"
#include "Template.h"

#include <mutex>

void ArchiveClasses::registerAll() {
    // call_once lets repeated or concurrent calls register the three classes exactly once.
    static std::once_flag once;
    std::call_once(once, [] {
        auto &registry = platform::ArchiveClassRegistry::shared();
        registry.registerClass<Group>(QStringLiteral("Group"));
        registry.registerClass<Template>(QStringLiteral("Template"));
        registry.registerClass<TWSettings>(QStringLiteral("TWSettings"));
    });
}

QString ArchiveClasses::decodeText(platform::KeyedUnarchiver &coder, const QString &key) {
    const QVariant value = coder.decodeObject(key);
    // An absent key, or a coder that has already failed, yields empty text without adding a new
    // error.
    if (!value.isValid() || coder.hasFailed())
        return {};
    // Any value that is not a string, a number for instance, fails the whole decode under the
    // key's name.
    if (value.typeId() != QMetaType::QString) {
        coder.failWithError(QStringLiteral("\"%1\" is not a text").arg(key));
        return {};
    }
    return value.toString();
}
