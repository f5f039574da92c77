#pragma once

#include "CorvaneMediaParam.h"

#include <QString>
#include <QUrl>

namespace Corvane::Media {

// Which media control a player makes for what it is asked to open. The
// choice is a table (source type, file suffix) -> kind, so a control that
// arrives later takes one line of the table and one case of the factory.
class MediaControlChoice
{
public:
    enum class Kind {
        None,          // nothing to open (unknown source, reference player)
        Device,        // CoreServiceMediaControl
        FFmpegFile,    // FFmpegMediaControl: any ordinary media file
        ExportFile,    // KvxMediaControl: the own export container (".kvx")
        LegacyBackup,  // QelMediaControl: the legacy backup file (".qel")
    };

    // The kind for a source type and, for local files, the resource's
    // suffix (compared in lower case; a missing or unknown suffix is an
    // ordinary media file).
    static Kind choose(CorvaneMediaParam::SourceType sourceType, const QUrl& localResource);


    static const char* nameOf(Kind kind);
};

} // namespace Corvane::Media
