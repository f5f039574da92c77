#pragma once

// The request for one export job (one channel track), built by the export
// dialog and passed by value.

#include "CorvaneMediaParam.h"

#include <QMetaType>
#include <QString>

namespace Corvane::Media {

struct ExportParam
{
    // Also the key that allows one running job per device.
    QString deviceId;
    QString channelId;
    // Overlapped recording track; -1 for none.
    int trackId = -1;
    // Position of this track among the tracks of one channel exported
    // together; -1 when the export has a single track.
    int overlappedIndex = -1;
    qint64 startTime = 0; // ms since 1970 UTC
    qint64 endTime = 0;
    QString fileDir;
    // With its extension: ".kvx" or ".mkv" chooses the writer.
    QString fileName;
    CorvaneMediaParam::StreamType streamType = CorvaneMediaParam::BackupLow;
    bool usePassword = false;
    QString password;
    bool useDigitalSignature = false;
};

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::ExportParam)
