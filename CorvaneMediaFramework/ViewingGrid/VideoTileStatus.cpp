#include "VideoTileStatus.h"

#include "Player/CorvaneMediaPlayer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVariantList>

#include <cmath>

namespace Corvane::Media {

namespace {
using Status = CorvaneMediaPlayer::PlayStatus;

QString linguist(const char* text)
{
    return QCoreApplication::translate("CorvaneLinguist", text);
}

QString sizeText(const QSize& size, const char* separator)
{
    return QString::number(size.width()) + QLatin1String(separator) + QString::number(size.height());
}
} // namespace

bool VideoTileStatus::errorOverlayVisible(int status)
{
    return status != CorvaneMediaPlayer::Loaded && status != CorvaneMediaPlayer::ReadyToLoaded;
}

bool VideoTileStatus::busyVisible(int status)
{
    return status == CorvaneMediaPlayer::Loading;
}

bool VideoTileStatus::errorSymbolVisible(int status)
{
    switch (status) {
    case CorvaneMediaPlayer::Loaded:
    case CorvaneMediaPlayer::ReadyToLoaded:
    case CorvaneMediaPlayer::Loading:
    case CorvaneMediaPlayer::NoMedia:
    case CorvaneMediaPlayer::EndOfMedia:
    case CorvaneMediaPlayer::Failed_PasswordRequired:
        return false;
    default:
        return true;
    }
}

QString VideoTileStatus::errorText(int status, bool playback)
{
    if (!errorSymbolVisible(status))
        return QString();
    switch (status) {
    case CorvaneMediaPlayer::Failed_InvalidMedia:
    case CorvaneMediaPlayer::Failed_MediaDisconnected:
        return linguist("Media session disconnected");
    case CorvaneMediaPlayer::Failed_ChannelDisconnected:
        return linguist("Camera disconnected");
    case CorvaneMediaPlayer::Failed_InvalidFormat:
        return linguist("Can not open the video file.");
    case CorvaneMediaPlayer::Failed_NoPermission:
        return linguist("No permission");
    case CorvaneMediaPlayer::Failed_SessionFull:
        return linguist("Exceeded number of playback users");
    case CorvaneMediaPlayer::Failed_FirmwareUpdating:
        return linguist("Firmware update in progress.");
    default:
        return playback ? linguist("No Recording Video") : linguist("Live Video Loss");
    }
}

bool VideoTileStatus::partnerVideoLoss(int status, bool playback, bool partnerEdition)
{
    if (!partnerEdition)
        return false;
    if (status == CorvaneMediaPlayer::Failed_ChannelDisconnected)
        return true;
    return !playback
           && (status == CorvaneMediaPlayer::Failed_InvalidMedia || status == CorvaneMediaPlayer::Failed_MediaDisconnected);
}

bool VideoTileStatus::passwordEntryVisible(int status, double tileHeight)
{
    return status == CorvaneMediaPlayer::Failed_PasswordRequired && tileHeight > 120;
}

QString VideoTileStatus::passwordPattern()
{
    return QStringLiteral("^[A-Za-z0-9!-/:-@\\[-`{-~]{0,64}$");
}

bool VideoTileStatus::acceptablePassword(const QString& password)
{
    static const QRegularExpression pattern(passwordPattern());
    return pattern.match(password).hasMatch();
}

int VideoTileStatus::overlayMode(double tileWidth, double tileHeight)
{
    if (tileWidth >= 480 && tileHeight >= 270)
        return Full;
    if (tileWidth >= 160 && tileHeight >= 160)
        return ValuesOnly;
    // The one-line form needs either the width for its text or a usable
    // height; a tile 100 x 60 still shows it.
    if (tileWidth >= 120 || tileHeight >= 40)
        return OneLine;
    return Hidden;
}

QString VideoTileStatus::oneLine(const QSize& input, double fps)
{
    return sizeText(input, "x") + QStringLiteral(", ") + QString::number(fps, 'f', 2);
}

QList<QStringList> VideoTileStatus::rows(const StreamValues& v, TileKind kind, bool live)
{
    QList<QStringList> out;
    out << QStringList{linguist("Input"), sizeText(v.input, " x ")};
    out << QStringList{linguist("Output"), sizeText(v.output, " x ")};
    out << QStringList{linguist("FrameRate"), QString::number(v.fps, 'f', 2) + QStringLiteral(" fps")};
    out << QStringList{linguist("Bitrate"), QString::number(std::llround(v.kbps)) + QStringLiteral(" kbps")};
    out << QStringList{linguist("Video Codec"), v.videoCodec};
    out << QStringList{linguist("Audio Codec"), v.audioCodec};
    if (kind == CameraTile)
        out << QStringList{linguist("Video Profile"), v.profile};
    if (kind == CameraTile && live)
        out << QStringList{linguist("Buffering"), QString::number(v.bufferedFrames) + QStringLiteral(" frames")};
    if (kind == LocalFileTile)
        out << QStringList{linguist("Verification"), v.verifiedInfo};
    return out;
}

QVariantList VideoTileStatus::rowsForQml(const QSize& input, const QSize& output, double fps, double kbps,
                                         const QString& videoCodec, const QString& audioCodec, const QString& profile,
                                         int bufferedFrames, const QString& verifiedInfo, int kind, bool live)
{
    StreamValues v{input, output, fps, kbps, videoCodec, audioCodec, profile, bufferedFrames, verifiedInfo};
    QVariantList out;
    for (const QStringList& row : rows(v, kind == LocalFileTile ? LocalFileTile : CameraTile, live))
        out << QVariant(row);
    return out;
}

} // namespace Corvane::Media
