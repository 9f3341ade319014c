#pragma once

#include <QMetaType>

#include <cstdint>

namespace platform {

// A keyed archive's object reference: an index into "$objects".
struct PropertyListUid {
    std::uint64_t index = 0;
    bool operator==(const PropertyListUid &) const = default;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListUid)
