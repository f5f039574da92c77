#pragma once

#include "QCoreServiceEvent.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTimer;

namespace Corvane {
class QLocalSettings;
}

// Base of the checkers that ask the update server at intervals whether a
// newer version is published. After the first Start (a login) the first
// check follows in a second, then one per Update/CheckUpdateServerInterval
// seconds (one day when the value is not in 1 .. 30 days) for the rest of
// the run; later Starts change nothing.
//
// Intervals beyond what one timer can hold (about 24.8 days in
// milliseconds) are waited out in chunks, so every interval up to the
// 30-day bound is honoured as given.
//
// GUI thread only.
class QUpdateManager : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 LongestIntervalSeconds = 2592000; // 30 days
    static constexpr qint64 DefaultIntervalMs = 86400000;    // one day

    QUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent = nullptr);
    ~QUpdateManager() override;

    virtual void checkUpdate() = 0;
    virtual QString getFilePath() = 0;

    void Start();
    // a.b.c as a * 10000 + b * 100 + c; parts that are not numbers (or do
    // not fit an int) count 0.
    qint64 getNumberVersion(const QStringList& parts) const;
    // True for "<a>.<b>.<c>_<suffix>" newer than the running version.
    bool isNewerVersion(const QString& version) const;
    void showSystemUpdatePanel();
    void getUpdateInfo(QString& fileName, QString& url) const;
    QVariant getUpdateStatus(QString& newestVersion) const;

    // The periodic interval the settings ask for, in milliseconds.
    qint64 checkIntervalMs() const;
    // What is left of the wait before the next check (0 when none is armed).
    qint64 pendingWaitMs() const { return m_pendingWaitMs; }
    bool isFirstTimer() const { return m_firstTimer; }
    // The running version, split at "." (tests set it; Start reads it from
    // the application).
    void setCurrentVersion(const QString& version);

signals:
    void coreServiceEventTriggered(QCoreServiceEventPtr event);

public slots:
    void onUpdateCheckTimerTimeout();

protected:
    QString caFile() const;

    QFile m_downloadFile;
    bool m_updateAvailable = false;
    QStringList m_currentVersionParts;
    QString m_serverUrl;
    QString m_infoFileName;
    QString m_newestVersion;
    QString m_installerUrl;
    QString m_installerFileName;
    qint64 m_longestIntervalSeconds = LongestIntervalSeconds;
    QTimer* m_checkTimer = nullptr;
    bool m_firstTimer = true;
    QPointer<Corvane::QLocalSettings> m_settings;

private:
    void replaceTimer();
    void armWait(qint64 ms);

    qint64 m_intervalMs = 0;    // the whole periodic wait
    qint64 m_pendingWaitMs = 0; // what is left of the current wait
    bool m_versionGiven = false;
};
