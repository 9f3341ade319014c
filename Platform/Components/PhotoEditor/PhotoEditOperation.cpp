/*
 * Holds one step's tool key and parameters, moved in at construction.
 */
#include "PhotoEditOperation.h"

namespace platform {

PhotoEditOperation::PhotoEditOperation(QString tool, QVariantMap parameters)
    : m_tool(std::move(tool)), m_parameters(std::move(parameters)) {}

} // namespace platform
