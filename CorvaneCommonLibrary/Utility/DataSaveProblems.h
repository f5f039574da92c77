#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Corvane {

// Failures to save the program's own data (log and audit entries, settings,
// log files): a read-only data folder, a full disk, a damaged "log.sqlite".
// The writers go on without the data, so the user is told once per run, by
// a notification, that the program cannot save its data and why; every
// failure stays in the log where the writer reports it. Any thread.
class DataSaveProblems
{
public:
    struct Problem
    {
        std::string what;   // the data: "log.sqlite", "viewer_settings.ini", "app.log" ...
        std::string path;   // where it should have gone
        std::string reason; // why it could not (the system's or SQLite's words)
    };
    // Called on the reporting thread; it must not block.
    using Listener = std::function<void(const Problem&)>;

    // Records a failure. The first of this run is logged and handed to the
    // listener (now, or once one is set); later ones change nothing.
    static void Report(const std::string& what, const std::string& path, const std::string& reason);
    // The listener of the first problem (one; empty clears it). When a
    // problem was reported before, the new listener gets it at once.
    static void SetListener(Listener listener);
    // The first problem of this run, if any.
    static std::optional<Problem> First();
    // Forgets the problem and the listener (tests).
    static void ResetForTest();
};

} // namespace Corvane
