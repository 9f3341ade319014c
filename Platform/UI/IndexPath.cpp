/*
 * Hashes an IndexPath by section and item through qHashMulti with the seed, and prints it as
 * IndexPath(1, 3).
 */
#include "IndexPath.h"

#include <QHashFunctions>

namespace platform {

size_t qHash(const IndexPath &indexPath, size_t seed) noexcept {
    return qHashMulti(seed, indexPath.section(), indexPath.item());
}

QDebug operator<<(QDebug debug, const IndexPath &indexPath) {
    const QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << indexPath.section() << ", " << indexPath.item() << ')';
    return debug;
}

} // namespace platform
