#include "StreamTypeConversion.h"

#include "CorvaneMediaParam.h"

namespace Corvane::Media {

Device::MediaStreamType ToMediaStreamType(int paramStreamType, bool isHigh)
{
    using Device::MediaStreamType;
    switch (paramStreamType) {
    case CorvaneMediaParam::LiveAuto:
        return isHigh ? MediaStreamType::LiveHigh : MediaStreamType::LiveLow;
    case CorvaneMediaParam::PlaybackAuto:
        return isHigh ? MediaStreamType::PlaybackHigh : MediaStreamType::PlaybackLow;
    case CorvaneMediaParam::LiveLow:
        return MediaStreamType::LiveLow;
    case CorvaneMediaParam::LiveHigh:
        return MediaStreamType::LiveHigh;
    case CorvaneMediaParam::PlaybackLow:
        return MediaStreamType::PlaybackLow;
    case CorvaneMediaParam::PlaybackHigh:
        return MediaStreamType::PlaybackHigh;
    case CorvaneMediaParam::BackupLow:
        return MediaStreamType::BackupLow;
    case CorvaneMediaParam::BackupHigh:
        return MediaStreamType::BackupHigh;
    case CorvaneMediaParam::PosLive:
        return MediaStreamType::PosLive;
    case CorvaneMediaParam::PosPlayback:
        return MediaStreamType::PosPlayback;
    case CorvaneMediaParam::PosBackup:
        return MediaStreamType::PosBackup;
    default:
        return MediaStreamType::LiveHigh;
    }
}

const char* MediaStreamTypeLabel(int mediaStreamType)
{
    switch (static_cast<Device::MediaStreamType>(mediaStreamType)) {
    case Device::MediaStreamType::LiveHigh:
        return "Live(H)";
    case Device::MediaStreamType::LiveLow:
        return "Live(L)";
    case Device::MediaStreamType::PlaybackHigh:
        return "Playback(H)";
    case Device::MediaStreamType::PlaybackLow:
        return "Playback(L)";
    case Device::MediaStreamType::BackupHigh:
        return "Backup(H)";
    case Device::MediaStreamType::BackupLow:
        return "Backup(L)";
    case Device::MediaStreamType::PosLive:
        return "PosLive";
    case Device::MediaStreamType::PosPlayback:
        return "PosPlayback";
    case Device::MediaStreamType::PosBackup:
        return "PosBackup";
    }
    return "Unknown";
}

} // namespace Corvane::Media
