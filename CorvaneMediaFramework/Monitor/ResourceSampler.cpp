/*
 * Turns the kernel's running counters into load percentages by keeping the last reading and
 * dividing differences. The constructor stores the first baseline, and sample() compares against
 * it and then moves it forward. Memory figures are absolute and need no earlier reading. Calls
 * change the baseline without a lock, so they must not overlap.
 */
#include "Monitor/ResourceSampler.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace Corvane::Media {

ProcResourceSampler::ProcResourceSampler(std::string procRoot)
    : m_root(std::move(procRoot))
{
    m_previousCpu = readCpu();
    readProcessTicks(m_previousProcess);
}

ProcResourceSampler::CpuTimes ProcResourceSampler::readCpu() const
{
    CpuTimes times;
    std::ifstream in(m_root + "/stat");
    std::string label;
    // A missing file or another first word returns the default value, whose valid flag is false,
    // and sample() then computes no load.
    if (!(in >> label) || label != "cpu")
        return times;
    unsigned long long value = 0;
    for (int field = 0; field < 10 && (in >> value); ++field) {
        // user nice system idle iowait irq softirq steal guest guest_nice;
        // guest time is already counted in user and nice.
        if (field >= 8)
            continue;
        times.total += value;
        if (field == 3 || field == 4)
            times.idle += value;
    }
    times.valid = times.total > 0;
    return times;
}

// On false, ticks is left as the caller set it.
bool ProcResourceSampler::readProcessTicks(unsigned long long& ticks) const
{
    std::ifstream in(m_root + "/self/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The command name may hold spaces and parentheses: fields start after
    // the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // After the name: state(3) ... utime is field 14, stime field 15.
    for (int index = 3; index <= 15 && (rest >> field); ++index) {
        // std::stoull throws when a field is not a number or does not fit.
        try {
            if (index == 14)
                utime = std::stoull(field);
            else if (index == 15)
                stime = std::stoull(field);
        } catch (...) {
            return false;
        }
    }
    ticks = utime + stime;
    return true;
}

ResourceSample ProcResourceSampler::sample()
{
    ResourceSample result;
    const CpuTimes now = readCpu();
    unsigned long long processTicks = m_previousProcess;
    const bool haveProcess = readProcessTicks(processTicks);
    // Without two valid readings and some jiffies between them both loads stay 0. This also keeps
    // the division below from dividing by zero.
    if (now.valid && m_previousCpu.valid && now.total > m_previousCpu.total) {
        const double total = static_cast<double>(now.total - m_previousCpu.total);
        const double idle = now.idle >= m_previousCpu.idle ? static_cast<double>(now.idle - m_previousCpu.idle) : 0.0;
        // For example, 800 more jiffies in total with 600 of them idle give (800 - 600) / 800, or
        // 25 percent. If the process used 40 ticks meanwhile, its share is 40 / 800, or 5 percent.
        result.cpuUsage = std::clamp((total - idle) / total, 0.0, 1.0) * 100.0;
        if (haveProcess && processTicks >= m_previousProcess)
            result.currentProcess
                = std::clamp(static_cast<double>(processTicks - m_previousProcess) / total, 0.0, 1.0) * 100.0;
    }
    // After a failed read the old baseline stays, so the next difference covers the longer
    // interval.
    if (now.valid)
        m_previousCpu = now;
    if (haveProcess)
        m_previousProcess = processTicks;

    std::ifstream mem(m_root + "/meminfo");
    std::string key;
    unsigned long long kib = 0;
    std::string unit;
    unsigned long long totalKib = 0;
    unsigned long long availableKib = 0;
    while (mem >> key >> kib) {
        // Drops the rest of the line, so that a line with a unit and one without both leave the
        // stream at the next key.
        std::getline(mem, unit);
        if (key == "MemTotal:")
            totalKib = kib;
        else if (key == "MemAvailable:")
            availableKib = kib;
    }
    // KiB to MiB, rounded down: 16384000 >> 10 is 16000.
    result.totalMem = static_cast<qlonglong>(totalKib >> 10);
    result.usedMem = static_cast<qlonglong>((totalKib > availableKib ? totalKib - availableKib : 0) >> 10);
    return result;
}

} // namespace Corvane::Media
