#pragma once

// The system maintenance page: the service's backup, restore and reset,
// the restart that follows them, the log folder and the licence text, and
// the viewer's own update (the latest version as the update checker found
// it, the download of the installer with its progress and retries, and the
// hand-over to the installer). One process-wide instance, published to the
// windows as "systemMaintenanceViewModel"; the window handler ends the
// program on exitProgram. GUI thread only.
//
// A downloaded installer is never run or made executable by the viewer: its
// path goes to the installer command of the local settings, and only once
// that command has started does the client tell the core and end. Without a
// command the file stays where it was written and the page says where.

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

class QCoreServiceManager;
class QNetworkReply;

namespace Corvane::Viewer {

class SystemMaintenanceViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QVariant updateprogress READ updateprogress WRITE setUpdateprogress NOTIFY updateprogressChanged)
    Q_PROPERTY(QVariant needUpdate READ needUpdate WRITE setNeedUpdate NOTIFY needUpdateChanged)
    Q_PROPERTY(QVariant updateresult READ updateresult WRITE setUpdateresult NOTIFY updateresultChanged)
    Q_PROPERTY(QString latestversion READ latestversion WRITE setLatestversion NOTIFY latestversionChanged)
    Q_PROPERTY(QString buildDate READ buildDate CONSTANT)

public:
    // Opens a local file or folder with the desktop's own program.
    using UrlOpener = std::function<bool(const QUrl&)>;

    static constexpr int kGiveUpAttempt = 100;
    // The local settings' key naming the installer program, which gets the
    // installer file's path as its one argument; empty or absent: none.
    static constexpr const char* kInstallerCommandKey = "Update/ViewerInstallerCommand";

    explicit SystemMaintenanceViewModel(QObject* parent = nullptr);
    explicit SystemMaintenanceViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~SystemMaintenanceViewModel() override;

    QString version() const { return m_version; }
    QVariant updateprogress() const { return m_updateprogress; }
    QVariant needUpdate() const { return m_needUpdate; }
    QVariant updateresult() const { return m_updateresult; }
    QString latestversion() const { return m_latestversion; }
    QString buildDate() const;
    void setVersion(const QString& version);
    void setUpdateprogress(const QVariant& progress);
    void setNeedUpdate(const QVariant& needUpdate);
    void setUpdateresult(const QVariant& result);
    void setLatestversion(const QString& latest);

    // The latest-version text as the page shows it: "version, date", or "-"
    // for a text that is not "version_yyMMdd" / "version_yyyyMMdd".
    static QString latestVersionText(const QString& raw);

    // Tests shorten the wait between download attempts and see what is
    // opened on the desktop.
    void setRetryInterval(std::chrono::milliseconds interval) { m_retryInterval = interval; }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // The attempts made after the first.
    int retryCount() const { return m_retryCount; }
    // Where the installer was (or is being) written.
    QString downloadFilePath() const { return m_downloadFilePath; }

    Q_INVOKABLE void startBackup(const QString& path, bool includeDeviceCredential);
    Q_INVOKABLE void startRestore(const QString& path);
    Q_INVOKABLE void startReset();
    Q_INVOKABLE void restartApplication();
    Q_INVOKABLE void openSourceLicense();
    Q_INVOKABLE void openLogDir();
    Q_INVOKABLE void startUpdate(int retryCount);
    Q_INVOKABLE void checkUpdate();

signals:
    void versionChanged(QString version);
    void updateprogressChanged(QVariant updateprogress);
    void needUpdateChanged(QVariant needUpdate);
    void updateresultChanged(QVariant updateresult);
    void latestversionChanged(QString latestversion);
    void showMessageBox(QString tile, QString text, bool bQuit, QString fileName);
    void exitProgram(bool restart = false);

private slots:
    void httpFinished();
    void httpReadyRead();
    void networkReplyProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    void answerRestoreOrReset(const QString& title, int code);
    // The download failed for good: the link is offered again.
    void giveUp();
    void releaseReply();
    void handOver();
    QString installerCommand() const;

    QCoreServiceManager* m_bridge = nullptr;
    QString m_version;
    QVariant m_updateprogress = 0;
    QVariant m_needUpdate = false;
    QVariant m_updateresult;
    QString m_latestversion;
    QString m_latestVersionRaw;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QString m_downloadFilePath;
    qint64 m_written = 0;
    qint64 m_announced = -1;
    bool m_overrun = false;
    int m_retryCount = 0;
    std::chrono::milliseconds m_retryInterval{3000};
    UrlOpener m_openUrl;
};

} // namespace Corvane::Viewer
