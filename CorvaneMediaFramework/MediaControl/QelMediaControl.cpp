#include "MediaControl/QelMediaControl.h"

#include "Log.h"
#include "MediaSource/QelReader.h"

namespace Corvane::Media {

namespace {
constexpr const char* kQelMediaControlTag = "[QelMediaControl] ";
} // namespace

QelMediaControl::QelMediaControl(QObject* parent, FFmpegFrameSource::Services sourceServices)
    : FileReaderMediaControl(parent, new QelReader(sourceServices.clock), sourceServices)
{
    CLOG_DEBUG(kQelMediaControlTag, "QelMediaControl::QelMediaControl()");
}

QelMediaControl::~QelMediaControl()
{
    CLOG_DEBUG(kQelMediaControlTag, "QelMediaControl::~QelMediaControl()");
}

QelReader* QelMediaControl::qelReader() const
{
    return static_cast<QelReader*>(reader());
}

} // namespace Corvane::Media
