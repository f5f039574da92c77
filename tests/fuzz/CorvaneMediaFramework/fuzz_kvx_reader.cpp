// Any bytes saved as a .kvx file must be read, or refused, without crashing
// the reader or reading outside the file: open, try a password, read every
// record into the queue (emptied as it fills), seek forward and backward,
// play fast, and read on. The reader's worker is driven on this thread, with
// a clock that never waits.
#include "Media/MediaSourceFrameBase.h"
#include "Media/MediaSourceFrameQueue.h"
#include "MediaSource/KvxReader.h"

#include <QString>

#include <spdlog/spdlog.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

using namespace Corvane::Media;

namespace {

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

class DrivenReader final : public KvxReader
{
public:
    DrivenReader()
        : KvxReader(std::make_shared<NoWaitClock>())
    {
    }
    void pass() { loopTask(); }
};

std::string tempPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/fuzz_kvx_reader_" + std::to_string(::getpid()) + ".kvx";
    }();
    return path;
}

void drain(DrivenReader& reader, int passes)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        spdlog::set_level(spdlog::level::off); // damaged inputs log on every run
        return true;
    }();
    (void)quiet;
    const std::string path = tempPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    DrivenReader reader;
    reader.open(QString::fromStdString(path));
    // The generators' test password, so protected inputs are read too.
    reader.checkPassword(QStringLiteral("open sesame"));
    drain(reader, 64);
    reader.seek(1709640127000, 1);
    drain(reader, 16);
    reader.setSpeed(-1.0f, 0, 2);
    reader.seek(1709640130000, 2);
    drain(reader, 16);
    reader.setSpeed(4.0f, 0, 3);
    reader.seek(0, 3);
    drain(reader, 16);
    (void)reader.getTimeline();
    reader.close();
    reader.pass();
    return 0;
}
