#include "MediaControl/KvxMediaControl.h"

#include "Log.h"
#include "MediaSource/KvxReader.h"

namespace Corvane::Media {

namespace {
constexpr const char* kKvxMediaControlTag = "[KvxMediaControl] ";
} // namespace

KvxMediaControl::KvxMediaControl(QObject* parent, FFmpegFrameSource::Services sourceServices)
    : FileReaderMediaControl(parent, new KvxReader(sourceServices.clock), sourceServices)
{
    CLOG_DEBUG(kKvxMediaControlTag, "KvxMediaControl::KvxMediaControl()");
}

KvxMediaControl::~KvxMediaControl()
{
    CLOG_DEBUG(kKvxMediaControlTag, "KvxMediaControl::~KvxMediaControl()");
}

KvxReader* KvxMediaControl::kvxReader() const
{
    return static_cast<KvxReader*>(reader());
}

} // namespace Corvane::Media
