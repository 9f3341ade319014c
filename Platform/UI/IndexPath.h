#pragma once

#include <QDebug>
#include <QMetaType>
#include <QtGlobal>

#include <compare>

namespace platform {

// The place of one item in a sectioned list: its section and its index in that section
// (item and row name the same index). Ordered by section, then item.
class IndexPath {
public:
    constexpr IndexPath() = default;
    constexpr IndexPath(int section, int item) : m_section(section), m_item(item) {}

    constexpr int section() const { return m_section; }
    constexpr int item() const { return m_item; }
    constexpr int row() const { return m_item; }

    friend constexpr auto operator<=>(const IndexPath &, const IndexPath &) = default;

private:
    int m_section = 0;
    int m_item = 0;
};

size_t qHash(const IndexPath &indexPath, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const IndexPath &indexPath);

} // namespace platform

Q_DECLARE_METATYPE(platform::IndexPath)
