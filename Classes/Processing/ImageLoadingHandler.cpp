/*
 * Copies share one stored function, so equality is by identity; an empty function leaves no
 * callback.
 */
#include "ImageLoadingHandler.h"

ImageLoadingHandler::ImageLoadingHandler(Wrap, Function function)
    : m_function(function ? std::make_shared<const Function>(std::move(function)) : nullptr) {}

void ImageLoadingHandler::operator()(const platform::Image &image, const QString &name) const {
    if (m_function)
        (*m_function)(image, name);
}
