#pragma once

#include "DecoderManager/DecodeMethod.h"
#include "DecoderManager/HardwareProbe.h"
#include "DecoderManager/SystemLogSink.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace CorvaneMediaTest {

// A probe that reports the paths it is given and a driver version.
class FakeProbe : public Corvane::Media::IHardwareProbe
{
public:
    FakeProbe(std::set<int> paths, DriverQuery query = DriverQuery::NotInitialised, unsigned version = 0)
        : m_paths(std::move(paths))
        , m_query(query)
        , m_version(version)
    {
    }
    bool deviceAvailable(int method) override { return m_paths.count(method) > 0; }
    DriverQuery nvidiaDriverVersion(unsigned& version) override
    {
        version = m_version;
        return m_query;
    }

private:
    std::set<int> m_paths;
    DriverQuery m_query;
    unsigned m_version;
};

// Keeps the system-log entries the framework writes.
class RecordingLogSink : public Corvane::Media::ISystemLogSink
{
public:
    void AddLog(const std::shared_ptr<Corvane::Core::AddLogRequest>& request) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& entry : request->eventLogs)
            entries.push_back(entry);
    }
    std::vector<std::string> types()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.type);
        return out;
    }
    std::mutex mutex;
    std::vector<Corvane::Core::EventLog> entries;
};

} // namespace CorvaneMediaTest
