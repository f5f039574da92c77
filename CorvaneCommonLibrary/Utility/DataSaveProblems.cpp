/*
 * Keeps the first save failure of the run in one shared, mutex-guarded state and hands it to a
 * listener once. Report and SetListener may come in either order: whichever completes the pair of
 * problem and listener makes the call.
 */
#include "DataSaveProblems.h"

#include "Log.h"

#include <mutex>
#include <utility>

namespace Corvane {

namespace {

struct State
{
    std::mutex mutex;
    std::optional<DataSaveProblems::Problem> first;
    DataSaveProblems::Listener listener;
    // Set under the lock when a listener is chosen for the problem; a listener set after that is
    // not called for it.
    bool told = false;
};

State& Shared()
{
    static State state;
    return state;
}

} // namespace

void DataSaveProblems::Report(const std::string& what, const std::string& path, const std::string& reason)
{
    State& state = Shared();
    Listener listener;
    Problem problem;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.first)
            return;
        state.first = Problem{what, path, reason};
        problem = *state.first;
        if (state.listener) {
            listener = state.listener;
            state.told = true;
        }
    }
    CLOG_ERROR(LogTag::Service, "Data cannot be saved: {} ({}): {}", what, path, reason);
    // Called on a copy after the lock is released, since a listener that calls First or
    // SetListener would otherwise block on the mutex.
    if (listener)
        listener(problem);
}

void DataSaveProblems::SetListener(Listener listener)
{
    State& state = Shared();
    std::optional<Problem> pending;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.listener = listener;
        if (state.listener && state.first && !state.told) {
            pending = state.first;
            state.told = true;
        }
    }
    if (pending && listener)
        listener(*pending);
}

std::optional<DataSaveProblems::Problem> DataSaveProblems::First()
{
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.first;
}

void DataSaveProblems::ResetForTest()
{
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.first.reset();
    state.listener = nullptr;
    state.told = false;
}

} // namespace Corvane
