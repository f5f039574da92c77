#include "LocalRecordingWriter.h"

namespace Corvane::Media {

std::atomic<int> LocalRecordingWriter::s_running{0};

LocalRecordingWriter::~LocalRecordingWriter() = default;

bool LocalRecordingWriter::Reserve()
{
    int running = s_running.load();
    while (running < kMaxRunning) {
        if (s_running.compare_exchange_weak(running, running + 1))
            return true;
    }
    return false;
}

void LocalRecordingWriter::Release()
{
    int running = s_running.load();
    while (running > 0 && !s_running.compare_exchange_weak(running, running - 1)) {
    }
}

int LocalRecordingWriter::Running() { return s_running.load(); }

} // namespace Corvane::Media
