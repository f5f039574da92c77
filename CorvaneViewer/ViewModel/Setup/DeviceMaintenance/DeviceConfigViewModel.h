#pragma once

#include "FirmwareFetch.h"
#include "UpdatingFirmware.h"

#include <QCoreServiceReply.h>
#include <SetupTableSelection.h>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QCoreServiceManager;

namespace Corvane::Core {
struct Device;
}

namespace Corvane::Viewer {

// The table behind the set-up window's Maintenance page, shared by its four
// tabs (firmware update, configuration restore, configuration backup,
// password change): one row per registered device and, in the firmware tab,
// per working channel of a device. Each tab re-fills it with reset(type).
//
// The firmware tab looks every row up in the update server's firmware table
// (fetched on a worker with objects of its own; the rows are changed on the
// GUI thread afterwards, and never after the model is gone) and runs the
// update: server files are downloaded one after another into the data folder
// (a temporary name, renamed only when the whole announced length arrived),
// then every device and recorder is asked to update at once. The other tabs
// back up, restore and change the password of the ticked devices, one
// request per device, each answer written into its own row.
//
// Passwords (current, new, backup key) are never logged or kept.
//
// GUI thread only.
class DeviceConfigViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)
    Q_PROPERTY(int highlightRowCount READ highlightRowCount NOTIFY highlightRowCountChanged)
    Q_PROPERTY(int selectedRowCount READ selectedRowCount NOTIFY selectedRowCountChanged)
    Q_PROPERTY(bool isFirmwareUpdating READ isFirmwareUpdating NOTIFY isFirmwareUpdatingChanged)

public:
    enum DeviceConfigTitle {
        DeviceConfigDeviceId = 0,
        DeviceConfigCheck = 1,
        DeviceConfigModel = 2,
        DeviceConfigDeviceName = 3,
        DeviceConfigChannelId = 4,
        DeviceConfigChannelModel = 5,
        DeviceConfigChannelName = 6,
        DeviceConfigIp = 7,
        DeviceConfigVersion = 8,
        DeviceConfigPath = 9,
        DeviceConfigServerUpdate = 10,
        DeviceConfigStatus = 11,
    };
    Q_ENUM(DeviceConfigTitle)
    enum DeviceConfigViewType {
        FirmwareUpdateViewType = 0,
        ConfigRestoreViewType = 1,
        ConfigBackupViewType = 2,
        PasswordChangeViewType = 3,
    };
    Q_ENUM(DeviceConfigViewType)

    enum Roles {
        HighlightRole = 257,
        HoveredRole = 258,
        PaintRole = 259,
        ServerUpdateRole = 260,
    };

    // A download ends complete only above this size (and at its announced length).
    static constexpr qint64 MinimumFirmwareBytes = 1024 * 1024;

    explicit DeviceConfigViewModel(QObject* parent = nullptr);
    explicit DeviceConfigViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~DeviceConfigViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int highlightRow() const { return m_highlight.highlightRow(); }
    int highlightRowCount() const { return static_cast<int>(m_highlight.highlighted().size()); }
    int selectedRowCount() const;
    bool isFirmwareUpdating();

    Q_INVOKABLE void reset(Corvane::Viewer::DeviceConfigViewModel::DeviceConfigViewType type);
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    Q_INVOKABLE void startUpdate(int row);
    Q_INVOKABLE void startFirmwareUpdate();
    Q_INVOKABLE void cancelFirmwareUpdate();
    Q_INVOKABLE bool isServerUpdateMode(int row);
    Q_INVOKABLE void setServerUpdateMode(int rowNum, bool isServerUpdateMode);
    Q_INVOKABLE void fillRecentFwVersion(int rowNum);
    Q_INVOKABLE void startConfigBackup(QString path, QString password);
    // The names of the backup files of the ticked devices that `path`
    // already holds (a backup would replace them).
    Q_INVOKABLE QStringList existingBackupFiles(QString path) const;
    Q_INVOKABLE void startConfigRestore(bool excludeNetworkSettings, QString password);
    Q_INVOKABLE void startChangePasswordSetting(QString currentPassword, QString newPassword);
    Q_INVOKABLE void setSameFile(bool bSameChecked, int row, QString path);
    Q_INVOKABLE void deletePath(int row);
    Q_INVOKABLE void setHighlightRow(int rowNum, int modifiers);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE void setPaintRow(int rowNum, int modifiers);
    Q_INVOKABLE bool setCheckState(int rowNum, bool checked);
    Q_INVOKABLE QVector<int> getHighlightRows() const;
    Q_INVOKABLE bool setCellValue(int rowNum, int columnNum, QVariant data, bool isServerUpdate = false);
    Q_INVOKABLE bool setAllCheckState(bool checked);
    Q_INVOKABLE QString translate(QVariant display) const;
    Q_INVOKABLE double convertType(QVariant display) const;
    Q_INVOKABLE bool isConfigBackupRequirePassword();
    Q_INVOKABLE bool isConfigRestoreRequirePassword();
    Q_INVOKABLE bool isSetFilePath();
    Q_INVOKABLE bool hasCheckedRow();

    bool internalServerUpdateMode(int dataRow) const;
    std::pair<QString, QString> checkUpdate(const QString& modelName) const;
    // The backup file name of a device: model without "/", "_", host
    // without ":", then ".dat" (recorder) or ".bin".
    static QString backupFileName(const Corvane::Core::Device& device);

    // Test seams: what the running parts hold.
    DeviceConfigViewType viewType() const { return m_viewType; }
    const std::vector<std::vector<QVariant>>& dataRows() const { return m_data; }
    const std::map<std::string, std::shared_ptr<Corvane::Device::UpdatingDevice>>& deviceUpdatingMap() const
    {
        return m_deviceFirmwareUpdatingMap;
    }
    const std::map<std::string, std::vector<std::shared_ptr<Corvane::Device::UpdatingChannel>>>&
    channelUpdatingMap() const
    {
        return m_channelFirmwareUpdatingMap;
    }
    bool isFirmwareInfoRunning() const { return m_fwInfoFuture.isRunning(); }
    bool isDownloading() const { return m_fetch.isRunning(); }
    // Time limit of one firmware download (tests shorten it).
    void setDownloadTimeout(int ms) { m_downloadTimeoutMs = ms; }

signals:
    void highlightRowChanged();
    void highlightRowCountChanged();
    void selectedRowCountChanged();
    void isFirmwareUpdatingChanged();
    void paintRowChanged();
    void paintRowCountChanged();
    // The firmware-information lookup changed the rows (tests wait for it).
    void firmwareInfoApplied();
    // A backup was asked for into something that is not a folder.
    void backupFolderRefused(QString path);

private slots:
    void httpFinished();
    void fetchProgress(qint64 received, qint64 total);
    void fetchFinished(Corvane::Viewer::FirmwareFetch::Outcome outcome, qint64 announced, qint64 written);

private:
    using Row = std::vector<QVariant>;
    // One ticked, registered device's backup: its data row, its record and
    // the file it is written to.
    struct PlannedBackup
    {
        int dataRow;
        std::string deviceId;
        bool encrypted; // the device takes a key for its backup
        QString fileName;
    };
    std::vector<PlannedBackup> plannedBackups() const;

    int dataRowOf(int viewRow) const;
    int viewRowOf(int dataRow) const;
    QString cellText(int dataRow, int column) const;
    int statusColumn() const { return columnCount() - 1; }
    void setStatus(int dataRow, const QString& text) { setCellValue(dataRow, DeviceConfigStatus, text); }
    // A reply's status goes to its device's row, found again when it comes:
    // the table may have been filled anew since (another tab, the same tab
    // shown again). Dropped when the table of `type` is no longer shown or
    // the device has gone from it.
    void setDeviceStatus(DeviceConfigViewType type, const std::string& deviceId, const QString& text);
    void UpdateSortData(int column, Qt::SortOrder order);
    void startFirmwareInfoTask();
    void applyFirmwareInfo();
    QString modelNameOf(int dataRow) const;
    bool isDeviceRow(int dataRow) const { return cellText(dataRow, DeviceConfigChannelId) == QLatin1String("-"); }

    // Firmware run.
    void continueWalk(int row);
    bool startDownload(int dataRow);
    void setDownloadProgress(const QVariant& progress) { m_downloadProgress = progress; }
    void dropDevice(const std::string& deviceId);
    void removeDownloadedFiles();
    void deviceFirmwareUpdate(const std::string& deviceId, const std::string& firmwarePath, int dataRow, bool stop);
    void onDeviceFirmwareUpdateReply(const std::string& deviceId, int dataRow, const QCoreServiceReplyPtr& reply);
    void channelFirmwareUpdate(bool stop);
    void onChannelFirmwareUpdateReply(const std::string& deviceId, const QCoreServiceReplyPtr& reply);
    int channelDataRow(const std::string& deviceId, const std::string& channelId) const;
    void checkAllDevicePasswordExpiry();
    void onPasswordChanged(Corvane::Core::Device device, const QString& newPassword,
                           const QCoreServiceReplyPtr& reply);

    QPointer<QCoreServiceManager> m_bridge;
    std::vector<Row> m_data;
    std::vector<int> m_index;
    std::vector<int> m_sortIndex;
    QVector<int> m_changedRoles;
    QStringList m_firmwareColumnTitles;
    QStringList m_backupColumnTitles;
    QStringList m_passwordColumnTitles;
    std::map<std::string, std::shared_ptr<Corvane::Device::UpdatingDevice>> m_deviceFirmwareUpdatingMap;
    std::map<std::string, std::vector<std::shared_ptr<Corvane::Device::UpdatingChannel>>>
        m_channelFirmwareUpdatingMap;
    SetupTableSelection m_highlight;
    SetupTableSelection m_paint;
    DeviceConfigViewType m_viewType = FirmwareUpdateViewType;
    QMap<QString, bool> m_deviceServerUpdateModeMap;
    FirmwareFetch m_fetch;
    QString m_downloadPartPath;   // the running download's file; empty: none
    std::optional<FirmwareFetch::Outcome> m_downloadOutcome; // of the last one, until handled
    QVariant m_downloadProgress;
    QString m_downloadFilePath;   // where the finished download is kept
    qint64 m_announcedBytes = -1; // the download's announced length
    qint64 m_writtenBytes = 0;    // of the download, written to the file
    // The lookup's own worker, joined with the model: its network objects
    // live and end on that thread.
    QThreadPool m_fwInfoPool;
    QFuture<void> m_fwInfoFuture;
    int m_row = 0;
    bool m_cancelRequested = false;
    bool m_firmwareDownloading = false;
    int m_downloadTimeoutMs = 60000;
    // Guards the queued hand-back of the firmware lookup.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Corvane::Viewer
