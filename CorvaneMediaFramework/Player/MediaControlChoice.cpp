#include "MediaControlChoice.h"

#include <QFileInfo>

namespace Corvane::Media {

namespace {

struct SuffixRule
{
    const char* suffix; // lower case, without the dot
    MediaControlChoice::Kind kind;
};

// Files whose container is ours; every other suffix goes to the FFmpeg file
// control. A new file control is one line here.
constexpr SuffixRule kFileRules[] = {
    {"kvx", MediaControlChoice::Kind::ExportFile},
    {"qel", MediaControlChoice::Kind::LegacyBackup},
};

} // namespace

MediaControlChoice::Kind MediaControlChoice::choose(CorvaneMediaParam::SourceType sourceType, const QUrl& localResource)
{
    switch (sourceType) {
    case CorvaneMediaParam::Camera: return Kind::Device;
    case CorvaneMediaParam::LocalResource: {
        const QString path = localResource.isLocalFile() ? localResource.toLocalFile() : localResource.path();
        const QString suffix = QFileInfo(path).suffix().toLower();
        for (const SuffixRule& rule : kFileRules) {
            if (suffix == QLatin1String(rule.suffix))
                return rule.kind;
        }
        return Kind::FFmpegFile;
    }
    case CorvaneMediaParam::RefSource:
    case CorvaneMediaParam::Unknown: return Kind::None;
    }
    return Kind::None;
}

const char* MediaControlChoice::nameOf(Kind kind)
{
    switch (kind) {
    case Kind::None: return "none";
    case Kind::Device: return "CoreServiceMediaControl";
    case Kind::FFmpegFile: return "FFmpegMediaControl";
    case Kind::ExportFile: return "KvxMediaControl";
    case Kind::LegacyBackup: return "QelMediaControl";
    }
    return "none";
}

} // namespace Corvane::Media
