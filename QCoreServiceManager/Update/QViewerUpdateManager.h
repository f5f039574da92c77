#pragma once

#include "QUpdateManager.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <chrono>

// Asks the update server's viewer information file ("UpgradeHistory.info"
// by default) whether a newer viewer is published; when it is, every screen
// hears ShowSystemUpdatePanelEvent. The file is fetched into the data
// folder under a temporary name and takes its own name only when it arrived
// whole; a file over the size cap, a failed transfer or a server that stays
// silent past the time limit changes nothing.
//
// GUI thread only.
class QViewerUpdateManager : public QUpdateManager
{
    Q_OBJECT

public:
    explicit QViewerUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent = nullptr);
    ~QViewerUpdateManager() override;

    void checkUpdate() override;
    QString getFilePath() override;

    // The record of the information file for this program's step: the first
    // line "<step>,<version>,<installer>[,...]" whose installer is a plain
    // file name. Lines end at "\n"; blanks around a line are ignored.
    struct InstallerRecord
    {
        bool found = false;
        QString version;
        QString installer;
    };
    static InstallerRecord FindInstaller(const QByteArray& infoFile, int step);

    // Time limit of one fetch (tests shorten it).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // True while a fetch runs.
    bool isChecking() const { return !m_reply.isNull(); }

private slots:
    void httpReadyRead();
    void infoFileDownloadFinishedStartAnalyze();
    void networkError(QNetworkReply::NetworkError code);

private:
    void discardDownload();

    int m_step = 1;
    QPointer<QNetworkReply> m_reply;
    QNetworkAccessManager m_networkManager;
    QString m_targetPath;
    bool m_oversize = false;
    std::chrono::milliseconds m_timeout;
};
