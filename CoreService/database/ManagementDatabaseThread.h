#pragma once

// One thread that owns a database's Qt SQL connections and runs every call
// on them. Qt allows a connection to be used only by the thread that made
// it, while the core's strands hop between the threads of a pool; routing
// each call through this thread keeps every connection on its own thread
// whatever thread the caller runs on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace Corvane::Core {

class ManagementDatabaseThread
{
public:
    ManagementDatabaseThread();
    // Runs what is queued, then stops the thread.
    ~ManagementDatabaseThread();
    ManagementDatabaseThread(const ManagementDatabaseThread&) = delete;
    ManagementDatabaseThread& operator=(const ManagementDatabaseThread&) = delete;

    bool IsCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Runs `task` on the thread and waits for it; an exception it throws is
    // rethrown here. Called on the thread itself, runs `task` at once.
    void Execute(const std::function<void()>& task);

    template <class F>
    auto Call(F&& function) -> std::invoke_result_t<F&>
    {
        using Result = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<Result>) {
            Execute([&] { function(); });
        } else {
            std::optional<Result> result;
            Execute([&] { result.emplace(function()); });
            return std::move(*result);
        }
    }

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Corvane::Core
