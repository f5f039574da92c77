#pragma once

#include <memory>
#include <utility>

namespace Corvane {

// A handler bound weakly to its owner: when the owner is gone the call is
// dropped without a trace, so nothing runs on behalf of a released object.
template <typename OwnerPtr, typename Function>
struct weak_callback_details;

template <typename Owner, typename Function>
struct weak_callback_details<std::shared_ptr<Owner>, Function> {
    std::weak_ptr<Owner> owner;
    Function function;

    template <typename... Args>
    void operator()(Args&&... args) const
    {
        if (auto strong = owner.lock())
            function(std::forward<Args>(args)...);
    }

    template <typename... Args>
    void operator()(Args&&... args)
    {
        if (auto strong = owner.lock())
            function(std::forward<Args>(args)...);
    }
};

template <typename Owner, typename Function>
weak_callback_details<std::shared_ptr<Owner>, std::decay_t<Function>>
weak_callback(const std::shared_ptr<Owner>& owner, Function&& function)
{
    return {owner, std::forward<Function>(function)};
}

} // namespace Corvane
