#pragma once

// Calls of the maintenance operations against the device emulator: one
// answer awaited per call, and a second answer reported as a failure.

#include "../Impl/ImplRig.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <QCryptographicHash>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace CorvaneTest::Maintenance {

// Starts an operation with a handler and waits for its one answer (null
// when none came).
template <class Start>
std::shared_ptr<Corvane::ResponseBase> Await(Start start)
{
    auto promise = std::make_shared<std::promise<std::shared_ptr<Corvane::ResponseBase>>>();
    auto count = std::make_shared<std::atomic<int>>(0);
    auto future = promise->get_future();
    start([promise, count](const std::shared_ptr<Corvane::ResponseBase>& response) {
        if (count->fetch_add(1) == 0)
            promise->set_value(response);
        else
            ADD_FAILURE() << "a second answer";
    });
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return nullptr;
    return future.get();
}

inline int Code(const std::shared_ptr<Corvane::ResponseBase>& response)
{
    return response ? static_cast<int>(response->errorCode) : -1;
}

// Also points the upload session at the emulator (a finished connect does).
inline void ConnectAll(Impl::ClientRig& rig, const Impl::ImplEmulator& emulator, bool markConnected = true)
{
    rig.connectTo(emulator, markConnected);
    const auto info = Impl::ConnectionTo(emulator);
    rig.onStrand([&] { rig.impl->setHttpConnection(rig.impl->httpUploadSession(), info, 60); });
}

inline bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

inline std::string Sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// Every log line written while it lives, at every level. The text is read
// under the sink's own lock: client threads may still be logging.
class LogCapture
{
public:
    LogCapture()
        : m_sink(std::make_shared<Sink>())
        , m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
        logger->set_level(spdlog::level::trace);
        logger->set_pattern("%v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string text() { return m_sink->text(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex>
    {
    public:
        std::string text()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return m_text;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            spdlog::memory_buf_t line;
            formatter_->format(msg, line);
            m_text.append(line.data(), line.size());
        }
        void flush_() override {}

    private:
        std::string m_text;
    };

    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};

} // namespace CorvaneTest::Maintenance
