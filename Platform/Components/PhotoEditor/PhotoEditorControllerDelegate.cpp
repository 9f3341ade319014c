/*
 * Each delegate owns a shared flag; editors watch it weakly to tell when the delegate is gone.
 */
#include "PhotoEditorControllerDelegate.h"

namespace platform {

PhotoEditorControllerDelegate::PhotoEditorControllerDelegate()
    : m_lifetime(std::make_shared<const bool>(true)) {}

PhotoEditorControllerDelegate::~PhotoEditorControllerDelegate() = default;

} // namespace platform
