#pragma once

#include <QtGlobal>

#include <string>

namespace Corvane::Media {

// One reading of the machine's load.
struct ResourceSample
{
    double cpuUsage = 0;       // system processor load, percent (negative: not published)
    qlonglong usedMem = 0;     // MiB
    qlonglong totalMem = 0;    // MiB
    double currentProcess = 0; // this process's share of all processors, percent
};

// Where the resource monitor takes its readings from; tests inject scripted
// samples.
class IResourceSampler
{
public:
    virtual ~IResourceSampler() = default;
    virtual ResourceSample sample() = 0;
};

// Reads Linux's /proc: processor load from the "cpu" line of /proc/stat
// (busy share of the jiffies between two readings), memory from
// /proc/meminfo (MemTotal - MemAvailable) and the process's user and system
// time from /proc/self/stat. The process share is its time divided by the
// jiffies all processors passed in the same interval, so it needs no wall
// clock. The root folder is a parameter so that tests can give files of their
// own. The first reading is taken at construction: loads are rates.
class ProcResourceSampler : public IResourceSampler
{
public:
    explicit ProcResourceSampler(std::string procRoot = "/proc");
    ResourceSample sample() override;

private:
    struct CpuTimes
    {
        unsigned long long total = 0;
        unsigned long long idle = 0;
        bool valid = false;
    };
    CpuTimes readCpu() const;
    bool readProcessTicks(unsigned long long& ticks) const;

    std::string m_root;
    CpuTimes m_previousCpu;
    unsigned long long m_previousProcess = 0;
};

} // namespace Corvane::Media
