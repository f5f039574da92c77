#pragma once

// Rigs for the device-client tests: a device emulator that can be stopped
// and started again on its port and told to misbehave, a client on its own
// pool with fast keep-alive timings, and recorders of answers and events.

#include "MorvaxDeviceClientImpl.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "cgis/BaseCommand.h"
#include "cgis/IniParser.h"

#include <QJsonObject>

#include <boost/asio/post.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CorvaneTest::Impl {

class ImplEmulator
{
public:
    explicit ImplEmulator(std::vector<std::string> extraArgs = {}, bool tls = false);
    ~ImplEmulator();
    int port() const { return m_port; }
    bool tls() const { return m_tls; }
    void stop();
    void start(); // again, on the same port
    // The faults in force (see tests/emulator/cgi_faults.py); "" ends them.
    void setFaults(const std::string& json);
    std::vector<QJsonObject> requestsTo(const std::string& pathPrefix) const;
    // Those that got past the Digest challenge.
    std::size_t answeredTo(const std::string& pathPrefix) const;

private:
    TempDir m_dir;
    std::vector<std::string> m_argv;
    int m_port = 0;
    bool m_tls = false;
    std::unique_ptr<ChildProcess> m_process;
};

Corvane::Core::DeviceConnectionInfo ConnectionTo(const ImplEmulator& emulator);

// One keep-alive second lasts `secondMs`; blocking calls run on a test pool.
Corvane::Device::MorvaxDeviceClientTimings FastTimings(int secondMs = 25);

// A command reading name=value text from any target.
class TestCommand : public Corvane::Device::BaseCommand, public Corvane::Device::IniParser
{
public:
    TestCommand(std::string uri, bool answerWithoutResponse = false);
    std::string RequestUri() override { return m_uri; }
    std::string RequestFilePath() override { return m_filePath; }
    std::shared_ptr<Corvane::ResponseBase> ProcessPost() override;
    bool parseIni(const Corvane::Device::NameValueText& table) override;
    std::string m_uri;
    std::string m_filePath;
    bool m_answerWithoutResponse;
    std::string m_value;
};

// What the three handlers of a request received, in order: "response:N",
// "success", "failure:N".
class Answers
{
public:
    Corvane::ResponseHandler response();
    std::function<void()> success();
    std::function<void(const Corvane::ErrorCode&)> failure();
    bool waitCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    std::vector<std::string> all() const;

private:
    void add(std::string entry);
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_all;
};

// Device events a client published.
class EventLog
{
public:
    Corvane::Device::DeviceEventHandler handler();
    // Waits until `count` events of that type id arrived.
    bool waitFor(int typeId, std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(15));
    std::vector<std::shared_ptr<Corvane::Device::DeviceEventBase>> all() const;
    std::size_t count(int typeId) const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<Corvane::Device::DeviceEventBase>> m_all;
};

struct ClientRig {
    explicit ClientRig(Corvane::Device::MorvaxDeviceClientTimings timings = FastTimings(), int64_t keepAliveTime = 10,
                       bool allowRelay = false);
    ~ClientRig();

    // Runs f on the client's strand and waits for it.
    template <class F>
    auto onStrand(F f) -> decltype(f())
    {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto future = task.get_future();
        boost::asio::post(impl->strand(), [&task] { task(); });
        return future.get();
    }
    // Points the client at the emulator and marks it connected (as a
    // completed connect would).
    void connectTo(const ImplEmulator& emulator, bool markConnected = true);
    Corvane::Core::DeviceStatusType status();
    // Polls `predicate` on the strand until it holds.
    bool waitUntil(std::function<bool(Corvane::Device::MorvaxDeviceClientImpl&)> predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

    Corvane::ThreadPool pool{4};
    std::shared_ptr<Corvane::Device::MorvaxDeviceClientImpl> impl;
};

} // namespace CorvaneTest::Impl
