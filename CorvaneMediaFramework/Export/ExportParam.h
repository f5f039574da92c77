#pragma once

// The request for one export job (one channel track), built by the export
// dialog and passed by value.

#include "CorvaneMediaParam.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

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

    // From the fields by name; "highResolution" true chooses BackupHigh.
    // Missing fields keep their defaults.
    static ExportParam FromMap(const QVariantMap& map)
    {
        ExportParam param;
        param.deviceId = map.value(QStringLiteral("deviceId")).toString();
        param.channelId = map.value(QStringLiteral("channelId")).toString();
        param.trackId = map.value(QStringLiteral("trackId"), -1).toInt();
        param.overlappedIndex = map.value(QStringLiteral("overlappedIndex"), -1).toInt();
        param.startTime = map.value(QStringLiteral("startTime")).toLongLong();
        param.endTime = map.value(QStringLiteral("endTime")).toLongLong();
        param.fileDir = map.value(QStringLiteral("fileDir")).toString();
        param.fileName = map.value(QStringLiteral("fileName")).toString();
        param.streamType = map.value(QStringLiteral("highResolution")).toBool() ? CorvaneMediaParam::BackupHigh
                                                                                 : CorvaneMediaParam::BackupLow;
        param.usePassword = map.value(QStringLiteral("usePassword")).toBool();
        param.password = map.value(QStringLiteral("password")).toString();
        param.useDigitalSignature = map.value(QStringLiteral("useDigitalSignature")).toBool();
        return param;
    }
};

} // namespace Corvane::Media

Q_DECLARE_METATYPE(Corvane::Media::ExportParam)
