#pragma once

// Calls of the maintenance operations against the device emulator: one
// answer awaited per call, and a second answer reported as a failure.

#include "../Impl/ImplRig.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <QCryptographicHash>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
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

// Every log line written while it lives, at every level.
class LogCapture
{
public:
    LogCapture()
        : m_previous(spdlog::default_logger())
    {
        auto logger = std::make_shared<spdlog::logger>("capture",
                                                       std::make_shared<spdlog::sinks::ostream_sink_mt>(m_lines));
        logger->set_level(spdlog::level::trace);
        logger->set_pattern("%v");
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    std::string text()
    {
        spdlog::default_logger()->flush();
        return m_lines.str();
    }

private:
    std::ostringstream m_lines;
    std::shared_ptr<spdlog::logger> m_previous;
};

} // namespace CorvaneTest::Maintenance
