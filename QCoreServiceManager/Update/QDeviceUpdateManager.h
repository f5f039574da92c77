#pragma once

#include "FirmwareInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace Corvane {
class QLocalSettings;
}

// The update server's table of the newest firmware per camera or recorder
// model ("Update_FW_Info.txt"), and the questions the device screens ask of
// it: which file is newest for a model, and whether a device's firmware is
// older.
//
// Threads: the fetch blocks its caller (it waits in an event loop of its
// own) and may run on any thread with objects of that thread; the table is
// built aside and swapped in under the lock, so readers on the GUI thread
// never see half a table. Where the server is asked is read from the
// settings on the GUI thread (Source) and handed to the fetch.
class QDeviceUpdateManager : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* InfoFileName = "Update_FW_Info.txt";

    // What a fetch needs of the settings.
    struct Source
    {
        QString serverUrl; // Update/DeviceUpdateServerURL, ending in "/"
        QString caFile;    // the extra-trusted CA file, may be empty
        bool valid = false;
    };

    explicit QDeviceUpdateManager(QPointer<Corvane::QLocalSettings> settings, QObject* parent = nullptr);
    ~QDeviceUpdateManager() override;

    // Reads the settings; GUI thread.
    Source source() const;
    // Downloads and parses the table with the settings' address (GUI thread).
    void getUpdateFwInfoFile();
    // The same with a source read earlier; any thread.
    void getUpdateFwInfoFile(const Source& source);
    // The same on a worker of this object's, with the settings' address
    // read now (GUI thread): the program's start does not wait for the
    // server. The object waits for it when it goes.
    void fetchInBackground();
    // Parses the copy of the table in the data folder.
    void parseUpdateFwInfoFile();
    // (version, file name without ".zip"); "-", "-" for an unknown model.
    std::pair<QString, QString> getLatestFirmware(const QString& model) const;
    // 1 newer firmware exists, 0 not, -1 cannot tell.
    int checkLatestVersion(const QString& model, const QString& currentVersion) const;

    std::size_t tableSize() const;
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    static std::map<QString, FirmwareInfo> parse(const QByteArray& text);

    QPointer<Corvane::QLocalSettings> m_settings;
    mutable std::mutex m_mutex; // guards m_table
    std::mutex m_fetchMutex;    // one fetch at a time
    std::map<QString, FirmwareInfo> m_table;
    std::chrono::milliseconds m_timeout;
    std::atomic<bool> m_stopping{false};
    QThreadPool m_background;
};
