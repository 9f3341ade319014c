#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace platform {
class Image;
} // namespace platform

// A callback waiting for a preview, taking the image (null when none was found) and the
// name it was asked for. Copies of one handler are the same callback, so a caller that hands
// the same handler twice is called once; every handler made from a function is a new one.
class ImageLoadingHandler {
public:
    using Function = std::function<void(const platform::Image &image, const QString &name)>;

    ImageLoadingHandler() = default;
    template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, ImageLoadingHandler> &&
             std::is_constructible_v<Function, Callable>)
        // Implicit, so that a lambda can be passed where a handler is asked for.
        ImageLoadingHandler(Callable &&callable)
        : ImageLoadingHandler(Wrap{}, Function(std::forward<Callable>(callable))) {}

    // False for none (also one made from an empty function).
    explicit operator bool() const { return m_function != nullptr; }
    void operator()(const platform::Image &image, const QString &name) const;
    bool operator==(const ImageLoadingHandler &other) const {
        return m_function == other.m_function;
    }

private:
    struct Wrap {};
    ImageLoadingHandler(Wrap, Function function);

    std::shared_ptr<const Function> m_function;
};
