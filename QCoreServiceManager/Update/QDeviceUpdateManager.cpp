/*
 * Keeps a table of the newest firmware per model, downloaded from the update server, and answers
 * version queries from it. A fetch runs on the calling thread or, through fetchInBackground, on a
 * one-thread pool; it writes the stored copy, parses the text and swaps the result into m_table.
 * parseUpdateFwInfoFile fills the same table from the stored copy without the network.
 * m_fetchMutex is held for a whole fetch and m_mutex just while m_table is used, so lookups do not
 * wait for a download.
 */
#include "QDeviceUpdateManager.h"

#include "UpdateServerRequest.h"

#include <Log.h>
#include <Settings/QLocalSettings.h>
#include <Utility/PathUtility.h>

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <system_error>

using Corvane::LogTag::QServiceManager;

namespace {

QString InfoFilePath()
{
    return Corvane::GetAppDocumentsPath() + QLatin1Char('/') + QLatin1String(QDeviceUpdateManager::InfoFileName);
}

// The digits of a version part, without leading zeros, so that two parts of
// any length compare as numbers by length first, then text.
QString Digits(const QString& text)
{
    // "1.08" gives "108" and "007" gives "7". Text without digits and text with zeros alone both
    // give an empty string, so they compare as equal.
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    int first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

// Valid only for output of Digits: without leading zeros the longer number is the larger, so "9"
// sorts before "10" although its text does not. Lengths are unbounded, so nothing can overflow.
int CompareNumbers(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return QString::compare(a, b);
}

// "1.41_230105" becomes {"141", "230105"}. Without an underscore the second part is empty, the
// lowest value, and parts after the second are ignored.
std::pair<QString, QString> MajorMinor(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('_'));
    return {Digits(parts.value(0)), Digits(parts.value(1))};
}

} // namespace

QDeviceUpdateManager::QDeviceUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_timeout(UpdateServerRequest::DefaultTimeout)
{
    // One worker, so background fetches queue up and run one after another.
    m_background.setMaxThreadCount(1);
}

QDeviceUpdateManager::~QDeviceUpdateManager()
{
    // A fetch still running uses this object: it is stopped and awaited.
    m_stopping = true;
    // The wait covers queued fetches too; m_stopping has to be set first, since the fetch's loop
    // looks at it to cut a download short.
    m_background.waitForDone();
}

// Copies what a fetch needs out of the settings, so a worker never touches m_settings. An invalid
// source means the settings object is gone.
QDeviceUpdateManager::Source QDeviceUpdateManager::source() const
{
    Source source;
    if (!m_settings)
        return source;
    source.serverUrl = m_settings->deviceUpdateServerURL();
    source.caFile = m_settings->extraTrustedCaFile();
    source.valid = true;
    return source;
}

void QDeviceUpdateManager::getUpdateFwInfoFile()
{
    getUpdateFwInfoFile(source());
}

void QDeviceUpdateManager::getUpdateFwInfoFile(const Source& source)
{
    CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile()");
    if (!source.valid)
        return;
    // Fetches share one ".part" file, so they must not overlap. A direct call made while the
    // worker is downloading blocks until that download ends.
    std::lock_guard<std::mutex> fetching(m_fetchMutex);
    // The file name is appended as it stands, so serverUrl has to end with its own slash.
    const QUrl url(source.serverUrl + QLatin1String(InfoFileName));
    const QString fileName = InfoFilePath();
    CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - strServerURL={}", url.toString().toStdString());
    CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - fileName={}", fileName.toStdString());

    // The table and its stored copy stay what the last complete download
    // gave until a new one is complete: a failed download loses neither.
    QDir().mkpath(Corvane::GetAppDocumentsPath());
    QFile part(fileName + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - file open failed");
        return;
    }
    if (!UpdateServerRequest::IsAllowed(url)) {
        CLOG_WARN(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - not an https address: {}",
                  url.toDisplayString().toStdString());
        part.remove();
        return;
    }

    // Objects of the calling thread only: the fetch may run on a worker.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(UpdateServerRequest::Make(url, source.caFile, m_timeout));
    QByteArray body;
    bool oversize = false;
    QEventLoop loop;
    QObject::connect(reply, &QIODevice::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > UpdateServerRequest::MaxInfoFileBytes) {
            // Remembered separately so that the code after the loop drops the body and neither
            // stores nor parses it. abort emits finished, which ends the loop.
            oversize = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The program may end while the server has not answered yet.
    QTimer stopping;
    QObject::connect(&stopping, &QTimer::timeout, &loop, [&] {
        if (m_stopping)
            reply->abort();
    });
    // The destructor merely sets a flag from another thread, so the loop wakes every 50 ms to look
    // at it.
    stopping.start(50);
    // For a reply that has already finished, the signal that ends the loop is past, and entering
    // it would wait in vain.
    if (!reply->isFinished())
        loop.exec();
    stopping.stop();
    if (!oversize)
        body += reply->readAll();
    // Read before the reply is deleted. A timeout or an abort on shutdown shows up here as an
    // error.
    const bool failed = reply->error() != QNetworkReply::NoError || oversize;
    delete reply;
    if (failed) {
        part.remove();
        return;
    }
    CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - write");
    const bool written = part.write(body) == body.size();
    // Closing flushes the buffered data, so the file is complete before it takes the final name.
    part.close();
    std::error_code renamed;
    // This rename replaces an existing target, which QFile::rename refuses to do. The overload
    // with an error code reports failure without throwing.
    if (written)
        std::filesystem::rename(QFile::encodeName(part.fileName()).toStdString(),
                                QFile::encodeName(fileName).toStdString(), renamed);
    if (!written || renamed) {
        part.remove();
        return;
    }
    std::map<QString, FirmwareInfo> table = parse(body);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Parsing is done before the lock is taken, and the old table now in the local variable is
        // freed after the lock is released, so readers wait just for the swap.
        m_table.swap(table);
    }
    CLOG_DEBUG(QServiceManager, "QUpdateManager::getUpdateFwInfoFile() - m_deviceUpdateInfofile->size={}",
               static_cast<long long>(body.size()));
}

void QDeviceUpdateManager::fetchInBackground()
{
    // Settings are read here, on the calling thread; the task gets its own copy. It also captures
    // this, which stays valid because the destructor waits for the pool.
    const Source where = source();
    if (!where.valid)
        return;
    m_background.start([this, where] { getUpdateFwInfoFile(where); });
}

void QDeviceUpdateManager::parseUpdateFwInfoFile()
{
    QFile file(InfoFilePath());
    // A stored copy that is missing, empty or too large leaves the current table as it is.
    if (!file.exists() || file.size() == 0 || file.size() > UpdateServerRequest::MaxInfoFileBytes)
        return;
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::map<QString, FirmwareInfo> table = parse(file.readAll());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table.swap(table);
}

std::map<QString, FirmwareInfo> QDeviceUpdateManager::parse(const QByteArray& text)
{
    std::map<QString, FirmwareInfo> table;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& raw : lines) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = line.split(QLatin1Char(','));
        // Fields 0 to 5 are used, yet a line needs at least seven, that is six commas:
        // "M,a,b,1.41,fw.zip,1.41_2301," passes with an empty last field. Quoting is not
        // understood, so a comma inside a value shifts the fields after it.
        if (fields.size() < 7)
            continue;
        // The first line of a model wins.
        table.emplace(fields[0], FirmwareInfo{fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    return table;
}

// Returns version and file name for display, the name cut at the first ".zip": "fw_1.41.zip" gives
// "fw_1.41". An unknown model yields a dash for both.
std::pair<QString, QString> QDeviceUpdateManager::getLatestFirmware(const QString& model) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_table.find(model);
    if (found == m_table.end())
        return {QStringLiteral("-"), QStringLiteral("-")};
    const QString& file = found->second.firmwareFile;
    const int zip = file.indexOf(QLatin1String(".zip"));
    return {found->second.latestVersion, zip < 0 ? file : file.left(zip)};
}

// Returns 1 when the table holds a newer version, 0 when it does not, and -1 when the current
// version is "UNKNOWN" or the model is not listed.
int QDeviceUpdateManager::checkLatestVersion(const QString& model, const QString& currentVersion) const
{
    if (currentVersion == QLatin1String("UNKNOWN"))
        return -1;
    QString newest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_table.find(model);
        if (found == m_table.end())
            return -1;
        // Copied under the lock, because a fetch may swap the table and free the entry once the
        // lock is gone.
        newest = found->second.comparableVersion;
    }
    const auto [newMajor, newMinor] = MajorMinor(newest);
    const auto [curMajor, curMinor] = MajorMinor(currentVersion);
    qDebug() << "QUpdateManager::checkLatestVersion() newVersion:" << newMajor + QLatin1Char('.') + newMinor;
    qDebug() << "QUpdateManager::checkLatestVersion() curVersion:" << curMajor + QLatin1Char('.') + curMinor;
    // The build decides only when the versions are equal. Current "1.40_230105" against
    // "1.41_220901" gives 1, as 140 is below 141; current "1.41_230105" against the same entry
    // gives 0.
    const int major = CompareNumbers(curMajor, newMajor);
    if (major < 0)
        return 1;
    return major == 0 && CompareNumbers(curMinor, newMinor) < 0 ? 1 : 0;
}

std::size_t QDeviceUpdateManager::tableSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.size();
}
