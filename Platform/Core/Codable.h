#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class KeyedArchiver;
class KeyedUnarchiver;

// An object that writes itself into a keyed archive and reads itself back.
// Registered classes are made by ArchiveClassRegistry and then read with initWithCoder.
class Codable {
public:
    virtual ~Codable() = default;

    // "$classname" of the class record.
    virtual QString archiveClassName() const = 0;
    // "$classes" of the class record, most derived first.
    virtual QStringList archiveClassChain() const { return {archiveClassName(), "NSObject"}; }

    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
    virtual void initWithCoder(KeyedUnarchiver &coder) = 0;
};

using CodablePtr = std::shared_ptr<Codable>;

} // namespace platform

Q_DECLARE_METATYPE(platform::CodablePtr)
