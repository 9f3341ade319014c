#include "BlockOperation.h"

namespace platform {

BlockOperation::BlockOperation(std::function<void()> block) : m_block(std::move(block)) {}

void BlockOperation::main() {
    if (!isCancelled() && m_block)
        m_block();
    // Completes even when cancelled or empty, so the operation always finishes.
    completeOperation();
}

} // namespace platform
