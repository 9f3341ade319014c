#include "Device.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<Device::Idiom> g_idiom{Device::Idiom::Phone};
} // namespace

Device::Idiom Device::idiom() {
    return g_idiom.load();
}

void Device::setIdiom(Idiom idiom) {
    g_idiom.store(idiom);
}

} // namespace platform
