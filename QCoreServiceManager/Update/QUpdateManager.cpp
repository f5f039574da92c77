/*
 * Keeps the timer behind the periodic update checks and the results those checks leave. Start
 * reads the server address and arms a one-second wait; the timeout handler then sets up the
 * periodic wait and calls checkUpdate, which a derived class supplies. That class fills in the
 * version and installer fields that the getters hand out, and showSystemUpdatePanel turns the
 * result into an event.
 */
#include "QUpdateManager.h"

#include <Events/CoreViewerEvents.h>
#include <Log.h>
#include <Settings/QLocalSettings.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

using Corvane::LogTag::QServiceManager;

namespace {
// The longest wait one QTimer can hold.
constexpr qint64 MaxTimerChunkMs = std::numeric_limits<int>::max();
} // namespace

QUpdateManager::QUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

// The timer is created without a parent, so it has to be deleted here.
QUpdateManager::~QUpdateManager()
{
    delete m_checkTimer;
}

void QUpdateManager::setCurrentVersion(const QString& version)
{
    m_currentVersionParts = version.split(QLatin1Char('.'));
    // Keeps Start from replacing this version with the application's own.
    m_versionGiven = true;
}

QString QUpdateManager::caFile() const
{
    return m_settings ? m_settings->extraTrustedCaFile() : QString();
}

void QUpdateManager::Start()
{
    if (!m_settings)
        return;
    const bool useUpdate = m_settings->useUpdateCheck();
    if (!useUpdate) {
        CLOG_DEBUG(QServiceManager, "QUpdateManager::Start() bUseUpdate={}", useUpdate);
        return;
    }
    CLOG_DEBUG(QServiceManager, "QUpdateManager::Start() bFirstTimer={}", m_firstTimer);
    // The flag falls at the first timeout, not here, so another Start before that reads the
    // settings again and restarts the one-second wait.
    if (!m_firstTimer)
        return;
    m_serverUrl = m_settings->updateServerURL();
    m_infoFileName = m_settings->updateServerInfoFile();
    if (!m_versionGiven)
        m_currentVersionParts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    replaceTimer();
    armWait(1000);
}

void QUpdateManager::replaceTimer()
{
    delete m_checkTimer;
    m_checkTimer = new QTimer();
    // Queued, so the handler runs from the event loop and not inside the timer's own signal; it
    // may then delete that timer in replaceTimer.
    connect(m_checkTimer, &QTimer::timeout, this, &QUpdateManager::onUpdateCheckTimerTimeout, Qt::QueuedConnection);
}

void QUpdateManager::armWait(qint64 ms)
{
    m_pendingWaitMs = ms;
    // 30 days are 2592000000 ms, more than an int holds: the timer gets 2147483647 first, and the
    // timeout handler starts the remaining 444516353.
    m_checkTimer->start(static_cast<int>(std::min(ms, MaxTimerChunkMs)));
}

qint64 QUpdateManager::checkIntervalMs() const
{
    const qint64 seconds = m_settings ? m_settings->checkUpdateServerInterval() : 0;
    // 0 or 2592001 seconds fall back to one day, while 2592000 is still taken as given.
    if (seconds <= 0 || seconds > m_longestIntervalSeconds)
        return DefaultIntervalMs;
    return seconds * 1000;
}

void QUpdateManager::onUpdateCheckTimerTimeout()
{
    CLOG_DEBUG(QServiceManager, "onUpdateCheckTimerTimeout bFirstTimer={}", m_firstTimer);
    if (m_firstTimer) {
        if (m_checkTimer)
            m_checkTimer->stop();
        replaceTimer();
        if (!m_settings) {
            m_pendingWaitMs = 0;
            return;
        }
        // Read once, at the first timeout; later periods reuse the stored value.
        m_intervalMs = checkIntervalMs();
        armWait(m_intervalMs);
        m_firstTimer = false;
    } else if (m_checkTimer) {
        // A wait longer than one timer runs in chunks; only its end checks.
        m_pendingWaitMs -= m_checkTimer->interval();
        if (m_pendingWaitMs > 0) {
            m_checkTimer->start(static_cast<int>(std::min(m_pendingWaitMs, MaxTimerChunkMs)));
            return;
        }
        // Armed before the check, so the period does not depend on how the check ends.
        armWait(m_intervalMs);
    }
    checkUpdate();
}

qint64 QUpdateManager::getNumberVersion(const QStringList& parts) const
{
    // 64 bits: a server's "2147483647.0.0" overflowed an int.
    qint64 number = 0;
    // 4.12.3 becomes 40000 + 1200 + 3 = 41203. The order of versions holds while the second and
    // third parts stay below 100. Missing parts add nothing.
    const qint64 weights[] = {10000, 100, 1};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        number += (ok ? value : 0) * weights[i];
    }
    CLOG_DEBUG(QServiceManager, "getNumberVersion = {}", number);
    return number;
}

bool QUpdateManager::isNewerVersion(const QString& version) const
{
    // Exactly one "_" is required, so an empty version, as before any record was found, is not
    // newer. An equal version is not newer either.
    const QStringList halves = version.split(QLatin1Char('_'));
    if (halves.size() != 2)
        return false;
    const QStringList parts = halves[0].split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    return getNumberVersion(m_currentVersionParts) < getNumberVersion(parts);
}

void QUpdateManager::showSystemUpdatePanel()
{
    if (!m_updateAvailable)
        return;
    emit coreServiceEventTriggered(
        QCoreServiceEventPtr::create(std::make_shared<Corvane::Core::ShowSystemUpdatePanelEvent>()));
}

void QUpdateManager::getUpdateInfo(QString& fileName, QString& url) const
{
    fileName = m_installerFileName;
    url = m_installerUrl;
}

QVariant QUpdateManager::getUpdateStatus(QString& newestVersion) const
{
    newestVersion = m_newestVersion;
    return QVariant(m_updateAvailable);
}
