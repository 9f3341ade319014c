/*
 * Gives the abstract keychain store its out-of-line virtual destructor.
 */
#include "KeychainBackend.h"

namespace platform {

KeychainBackend::~KeychainBackend() = default;

} // namespace platform
