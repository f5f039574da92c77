#pragma once

// What the file readers' fuzz targets share: each input is saved as a file,
// and the reader's worker is driven on the fuzzing thread with a clock that
// never waits.

#include "MediaSource/MediaClock.h"
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"

#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace ReaderFuzz {

using namespace Corvane::Media;

class NoWaitClock final : public IMediaClock
{
public:
    int64_t nowNs() const override { return m_now += 1000000; }
    void waitUntil(WakeSignal& signal, int64_t) override
    {
        std::lock_guard<std::mutex> lock(signal.mutex);
        signal.raised = false;
    }

private:
    mutable int64_t m_now = 0;
};

// A reader whose worker pass runs when the target asks for it.
template <class Reader>
class DrivenReader final : public Reader
{
public:
    DrivenReader()
        : Reader(std::make_shared<NoWaitClock>())
    {
    }
    void pass() { this->loopTask(); }
};

// The input saved as a file of this process ("<name>_<pid><suffix>" in
// TMPDIR); an empty path when it cannot be written.
inline std::string SaveInput(const char* name, const char* suffix, const uint8_t* data, size_t size)
{
    const char* dir = std::getenv("TMPDIR");
    const std::string path =
        std::string(dir ? dir : "/tmp") + "/" + name + "_" + std::to_string(::getpid()) + suffix;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return std::string();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

// Passes of the worker, the queue emptied after each as a frame source
// would; a broken queue stops the run.
template <class Reader>
void Drain(DrivenReader<Reader>& reader, int passes)
{
    const auto queue = reader.frameQueue();
    for (int i = 0; i < passes; ++i) {
        reader.pass();
        std::shared_ptr<MediaSourceFrameBase> frame;
        while (queue->pop(frame)) {
            if (!frame || !queue->checkInvariants())
                std::abort();
        }
    }
}

// Our own containers (.kvx, .qel): open, try the test files' password, read
// every record, seek forward and backward, play fast, and read on.
template <class Reader>
int RunOwnContainer(const char* name, const char* suffix, const uint8_t* data, size_t size)
{
    const std::string path = SaveInput(name, suffix, data, size);
    if (path.empty())
        return 0;
    DrivenReader<Reader> reader;
    reader.open(QString::fromStdString(path));
    // The generators' test password, so protected inputs are read too.
    reader.checkPassword(QStringLiteral("open sesame"));
    Drain(reader, 64);
    reader.seek(1709640127000, 1);
    Drain(reader, 16);
    reader.setSpeed(-1.0f, 0, 2);
    reader.seek(1709640130000, 2);
    Drain(reader, 16);
    reader.setSpeed(4.0f, 0, 3);
    reader.seek(0, 3);
    Drain(reader, 16);
    (void)reader.getTimeline();
    reader.close();
    reader.pass();
    return 0;
}

} // namespace ReaderFuzz
