#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Corvane::Media {

// What a video tile's two overlays show: the error overlay (a symbol and a
// short text in place of the picture when the player cannot show video,
// with the password entry for protected export files) and the status
// overlay (the stream's technical values). QML asks; the rules live here.
// Statuses are the player's PlayStatus values.
class VideoTileStatus : public QObject
{
    Q_OBJECT
public:
    enum OverlayMode { Hidden = 0, OneLine = 1, ValuesOnly = 2, Full = 3 };
    Q_ENUM(OverlayMode)
    enum TileKind { CameraTile = 0, LocalFileTile = 1 };
    Q_ENUM(TileKind)

    struct StreamValues
    {
        QSize input;
        QSize output;
        double fps = 0;
        double kbps = 0;
        QString videoCodec;
        QString audioCodec;
        QString profile;
        int bufferedFrames = 0;
        QString verifiedInfo;
    };

    using QObject::QObject;

    Q_INVOKABLE static bool errorOverlayVisible(int status);
    Q_INVOKABLE static bool busyVisible(int status);
    // Whether a symbol and text are drawn (not while loading, for no media,
    // at the end of media or when a password is asked for).
    Q_INVOKABLE static bool errorSymbolVisible(int status);
    Q_INVOKABLE static QString errorText(int status, bool playback);
    // The partner edition draws its own video-loss picture, without text,
    // for live disconnection and for a disconnected channel.
    Q_INVOKABLE static bool partnerVideoLoss(int status, bool playback, bool partnerEdition);
    Q_INVOKABLE static bool passwordEntryVisible(int status, double tileHeight);
    // Letters, digits and printable ASCII punctuation, at most 64.
    Q_INVOKABLE static QString passwordPattern();
    Q_INVOKABLE static bool acceptablePassword(const QString& password);

    Q_INVOKABLE static int overlayMode(double tileWidth, double tileHeight);
    Q_INVOKABLE static QString oneLine(const QSize& input, double fps);
    // Rows of the status overlay as [header, value] pairs, in order.
    static QList<QStringList> rows(const StreamValues& values, TileKind kind, bool live);
    Q_INVOKABLE static QVariantList rowsForQml(const QSize& input, const QSize& output, double fps, double kbps,
                                               const QString& videoCodec, const QString& audioCodec,
                                               const QString& profile, int bufferedFrames,
                                               const QString& verifiedInfo, int kind, bool live);
};

} // namespace Corvane::Media
