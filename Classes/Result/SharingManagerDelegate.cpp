/*
 * Gives each delegate a lifetime token for the manager to watch, plus defaults: no screen, nothing
 * to hide.
 */
#include "SharingManagerDelegate.h"

SharingManagerDelegate::SharingManagerDelegate() : m_lifetime(std::make_shared<const bool>(true)) {}

SharingManagerDelegate::~SharingManagerDelegate() = default;

platform::ViewController *SharingManagerDelegate::viewController() {
    return nullptr;
}

void SharingManagerDelegate::stopLoading() {}
