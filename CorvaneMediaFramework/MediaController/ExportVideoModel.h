#pragma once

#include "Export/ExportParam.h"

#include <CoreLink/IMediaCoreLink.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace Corvane::Media {

class CorvaneMediaPlayer;

// One channel offered by the export dialog.
struct ExportChannelInfo
{
    QString deviceId;
    QString channelId;
    QString channelName;
    // The third part of a channel string; -1 for a player's entry.
    int trackId = -1;
    // The tile's player; guarded, since a tile may close while the dialog
    // waits for a device's answer.
    QPointer<CorvaneMediaPlayer> player;
};

// The model behind the export dialog: the settings the user picks and the
// channels offered for a multi-channel export, turned into export jobs (one
// per channel and overlapped recording) of the export job manager. A
// multi-channel export first asks each device which overlapped recordings
// its channels hold in the range.
//
// Device channel names become file names only through getAvailableFileName,
// and every job's file lies directly inside filePath. The password is never
// logged.
//
// Without a core link (the stand-alone player) channels are taken without a
// lookup, no device is asked, and a multi-channel export only makes its
// folder.
//
// Threads: GUI thread only.
class ExportVideoModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString folderName READ folderName WRITE setFolderName NOTIFY folderNameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QDateTime fromDateTime READ fromDateTime WRITE setFromDateTime NOTIFY fromDateTimeChanged)
    Q_PROPERTY(QDateTime toDateTime READ toDateTime WRITE setToDateTime NOTIFY toDateTimeChanged)
    Q_PROPERTY(bool enableHighResolution READ enableHighResolution WRITE setEnableHighResolution NOTIFY
                   enableHighResolutionChanged)
    Q_PROPERTY(bool usePassword READ usePassword WRITE setUsePassword NOTIFY usePasswordChanged)
    Q_PROPERTY(bool enableDigitalSignature READ enableDigitalSignature WRITE setEnableDigitalSignature NOTIFY
                   enableDigitalSignatureChanged)

public:
    using ExportSink = std::function<void(const ExportParam& param)>;
    using FreeSpaceQuery = std::function<qint64(const QString& path)>;

    explicit ExportVideoModel(QObject* parent = nullptr);
    ~ExportVideoModel() override;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& value);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& value);
    QString folderName() const { return m_folderName; }
    void setFolderName(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QDateTime fromDateTime() const { return m_fromDateTime; }
    void setFromDateTime(const QDateTime& value);
    QDateTime toDateTime() const { return m_toDateTime; }
    void setToDateTime(const QDateTime& value);
    bool enableHighResolution() const { return m_enableHighResolution; }
    void setEnableHighResolution(bool value);
    bool usePassword() const { return m_usePassword; }
    void setUsePassword(bool value);
    bool enableDigitalSignature() const { return m_enableDigitalSignature; }
    void setEnableDigitalSignature(bool value);

    Q_INVOKABLE void setMultiChannelPlayerList(const QVariantList& playerList);
    Q_INVOKABLE void setMultiChannelList(const QVariantList& channelList);
    Q_INVOKABLE int getMultiChannelCount() const { return static_cast<int>(m_channels.size()); }
    Q_INVOKABLE QString getChannelName(int index) const;
    Q_INVOKABLE void startSingleChannelExport(Corvane::Media::CorvaneMediaPlayer* mediaPlayer,
                                              const QList<int>& overlappedIdList);
    Q_INVOKABLE void startMultichannelExport(const QVariantList& multichannelCheckList);
    Q_INVOKABLE QUrl getExportPathUrl(const QString& path) const;
    Q_INVOKABLE qlonglong getMbytesAvailable() const;
    // Makes the export folder (filePath) when it is missing and tries it:
    // empty when a job can write there, else the folder and why not.
    Q_INVOKABLE QString prepareExportFolder() const;
    // Corvane::AvailableFileName, for QML.
    Q_INVOKABLE QString getAvailableFileName(const QString& fileName) const;

    // Where the jobs go (the process's export job manager unless set) and
    // how free space is read (the volume's unless set); tests replace both.
    void setExportSink(ExportSink sink) { m_sink = std::move(sink); }
    void setFreeSpaceQuery(FreeSpaceQuery query) { m_freeSpace = std::move(query); }

    const std::vector<ExportChannelInfo>& channels() const { return m_channels; }

signals:
    void filePathChanged();
    void fileNameChanged();
    void folderNameChanged();
    void passwordChanged();
    void fromDateTimeChanged();
    void toDateTimeChanged();
    void enableHighResolutionChanged();
    void usePasswordChanged();
    void enableDigitalSignatureChanged();

protected:
    // Switches a player that plays a recording back to live video, so that
    // the device serves the export instead of the playback.
    virtual void switchToLive(CorvaneMediaPlayer& player);

private:
    void addChannel(ExportChannelInfo entry);
    void sortChannels();
    void startChannelExport(const ExportChannelInfo& entry, const QList<int>& overlappedIdList,
                            bool multiChannelNaming);
    void onOverlappedIdReply(const std::vector<ExportChannelInfo>& group, bool multiChannelNaming,
                             const std::shared_ptr<ResponseBase>& response);

    std::shared_ptr<IMediaCoreLink> m_link;
    QString m_filePath;
    QString m_fileName;
    QString m_folderName;
    QString m_password;
    QDateTime m_fromDateTime;
    QDateTime m_toDateTime;
    bool m_enableHighResolution = true;
    bool m_usePassword = false;
    bool m_enableDigitalSignature = false;
    std::vector<ExportChannelInfo> m_channels;
    ExportSink m_sink;
    FreeSpaceQuery m_freeSpace;
};

} // namespace Corvane::Media
