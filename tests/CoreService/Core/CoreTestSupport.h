#pragma once

// A core service over a fresh data folder with short waits, the lines it
// logs, and a recorder of answers and events in the order they happen.

#include <CoreService.h>

#include <TestSupport.h>

#include <QString>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest {

// Collects "<tag><message>" of every line of the default logger while the
// object lives.
class CoreLogCapture
{
public:
    CoreLogCapture()
        : m_previous(spdlog::default_logger())
        , m_sink(std::make_shared<Sink>())
    {
        auto logger = std::make_shared<spdlog::logger>("core-test", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~CoreLogCapture() { spdlog::set_default_logger(m_previous); }
    CoreLogCapture(const CoreLogCapture&) = delete;
    CoreLogCapture& operator=(const CoreLogCapture&) = delete;

    std::vector<std::string> lines() const { return m_sink->lines(); }
    // The lines written at error level or above.
    std::vector<std::string> errors() const { return m_sink->errors(); }
    bool contains(const std::string& line) const
    {
        const auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    std::size_t count(const std::string& line) const
    {
        const auto all = lines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
    }
    // The first line that starts with `prefix`, or empty.
    std::string find(const std::string& prefix) const
    {
        for (const auto& line : lines())
            if (line.rfind(prefix, 0) == 0)
                return line;
        return {};
    }
    // True when `expected` appear in this order (other lines may lie between).
    bool inOrder(const std::vector<std::string>& expected, std::string* missing = nullptr) const
    {
        const auto all = lines();
        auto at = all.begin();
        for (const auto& line : expected) {
            at = std::find(at, all.end(), line);
            if (at == all.end()) {
                if (missing)
                    *missing = line;
                return false;
            }
            ++at;
        }
        return true;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex>
    {
    public:
        std::vector<std::string> lines()
        {
            std::lock_guard<std::mutex> lock(this->mutex_);
            return m_lines;
        }
        std::vector<std::string> errors()
        {
            std::lock_guard<std::mutex> lock(this->mutex_);
            return m_errors;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            std::string line = msg.source.funcname ? msg.source.funcname : "";
            line.append(msg.payload.data(), msg.payload.size());
            if (msg.level >= spdlog::level::err)
                m_errors.push_back(line);
            m_lines.push_back(std::move(line));
        }
        void flush_() override {}

    private:
        std::vector<std::string> m_lines;
        std::vector<std::string> m_errors;
    };

    std::shared_ptr<spdlog::logger> m_previous;
    std::shared_ptr<Sink> m_sink;
};

// One ordered record of what happened ("reply:...", "event:..."), written
// from any thread.
class OrderRecorder
{
public:
    void add(std::string what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(std::move(what));
        m_changed.notify_all();
    }
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_items.size() >= count; });
    }
    std::vector<std::string> items() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_items;
};

inline Corvane::Core::CoreServiceOptions ShortCoreOptions(const TempDir& dir)
{
    Corvane::Core::CoreServiceOptions options;
    options.dataFolder = QString::fromStdString(dir.path());
    options.timings.deviceReleaseWait = std::chrono::milliseconds(200);
    options.timings.deviceReleasePoll = std::chrono::milliseconds(10);
    return options;
}

} // namespace CorvaneTest
