#pragma once

#include "EventLogThread.h"
#include "LogTableModel.h"
#include "LogTableTypes.h"

#include <QCoreServiceEvent.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCoreServiceManager;

// The table of the event log page (records of the local log database) and
// of the event search page (events found on the recorders themselves). The
// worker builds the display texts and row orders once per result; sorting
// copies a prepared order, filtering runs in parallel over the row numbers,
// and data() only returns ready texts.
//
// A result is installed only when it was handed to the worker after the
// latest clear, and replies of an earlier search are dropped: a newer
// search never shows older rows, also when it fails or finds nothing.
class EventLogViewModel : public LogTableModel
{
    Q_OBJECT
    Q_PROPERTY(bool deviceSearchRunning READ deviceSearchRunning NOTIFY deviceSearchRunningChanged)

public:
    enum Role {
        EventImageRole = HoveredRole + 1,
        DeviceIdRole,
        ChannelIdRole,
        ServiceTimeRole,
        DeviceTimeRole,
        EventLogIdRole,
        BookmarkIdRole,
        IsDeletedChannelRole,
        EventEndTimeRole,
        OverlapIdRole,
        EventTypeRole,
    };
    // Display row columns beyond the five shown ones.
    static constexpr int BookmarkColumn = 0;
    static constexpr int DescriptionColumn = 4;
    static constexpr int DeletedChannelColumn = 5;

    explicit EventLogViewModel(QObject* parent = nullptr);
    explicit EventLogViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~EventLogViewModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Invokable from QML (the table's header sorts through it; the base
    // does not make it invokable); sort(column) sorts ascending.
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void searchFromDB(QDateTime from, QDateTime to, bool allChannel, QStringList channels, bool allEvent,
                                  QStringList events);
    Q_INVOKABLE void searchFromDevice(QDateTime from, QDateTime to, bool allChannel, QStringList channels,
                                      bool allEvent, QStringList events);
    // Stops waiting for the recorders that have not answered yet: their long
    // searches are cancelled, their late replies dropped, and what the other
    // recorders found is shown.
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void filter(QStringList channels, QStringList events, QString description);
    Q_INVOKABLE bool exportCSV(QString path, QString fileName);
    Q_INVOKABLE bool isChannelExist(QString deviceId, QString channelId);
    bool deviceSearchRunning() const { return m_pendingDeviceCount > 0; }

    // Where playback of an event starts: 31 s before an event the service
    // logged less than 30 s ago (the recording may not have reached it
    // yet), else 6 s before it.
    Q_INVOKABLE qint64 playbackStartTime(qint64 serviceTime, qint64 deviceTime) const;
    // What a double click on a shown row plays: "deviceId", "channelId",
    // "deviceTime", "startTime" and "overlappedId" (-1, the channel's
    // default recording); empty for a deleted channel or a row without
    // device, channel or device time.
    Q_INVOKABLE QVariantMap playbackRequest(int row) const;
    // What the bookmark button of a shown row adds or deletes: "deviceId",
    // "channelId", "eventLogId", "startTime" (the device time), "endTime",
    // "overlappedId", "category" ("EVENT"), "subCategory" (the event type),
    // "bookmarkId" and "bookmarked"; empty for a deleted channel or a row
    // without device or channel.
    Q_INVOKABLE QVariantMap bookmarkRequest(int row) const;
    // Whether a bookmark id names a bookmark (neither empty nor 32 zeros).
    Q_INVOKABLE bool hasBookmark(const QString& bookmarkId) const;
    // The clock of the playback start rule (tests set their own).
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

signals:
    void deviceSearchRunningChanged();
    void searchStarted();
    void searchFinished(QVector<QStringList> cameraList, QSet<QString> eventList);

private slots:
    void processComplated(std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> cameraDescIndex,
                          QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> eventList);
    void onCoreServiceEventTriggered(QCoreServiceEventPtr event);

private:
    void clear();
    void finishEmpty();
    void handOver(const Corvane::Viewer::DeletedDevices& deletedDevices,
                  const Corvane::Viewer::EventLogRecords& records);
    void onDeviceReply(int searchNumber, const std::string& deviceID,
                       const std::shared_ptr<Corvane::Device::DeviceEventSearchResponse>& response);
    void mergeDeviceResults();
    void sortFilter();
    bool filterAcceptsIndex(int row) const;
    void notifyBookmark(int row);
    const Corvane::Core::EventLog* recordAt(int viewRow) const;

    QCoreServiceManager* m_bridge = nullptr;
    EventLogThread m_thread;
    Corvane::Viewer::EventLogRecords m_eventLogs;
    Corvane::Viewer::RowOrder m_dateTimeDescIndex;
    Corvane::Viewer::RowOrder m_cameraDescIndex;
    Corvane::Viewer::RowOrder m_eventDescIndex;
    int m_sortColumn = 1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QStringList m_filterChannels;
    QStringList m_filterEvents;
    QString m_filterDescription;
    std::atomic<int> m_pendingDeviceCount{0};
    int m_searchNumber = 0;
    QMap<std::string, std::vector<Corvane::Device::EventSearchResult>> m_deviceResults;
    std::set<std::string> m_pendingDevices;
    // The record vectors handed to the worker since the latest clear; only
    // their builds are installed.
    std::vector<Corvane::Viewer::EventLogRecords> m_handedOver;
    std::function<qint64()> m_now;
};
