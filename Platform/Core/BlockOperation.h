#pragma once

#include "Operation.h"

#include <functional>

namespace platform {

// An operation that runs one function on its own thread and then finishes; a block
// cancelled before its body starts does not run.
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block);

protected:
    void main() override;

private:
    std::function<void()> m_block;
};

} // namespace platform
