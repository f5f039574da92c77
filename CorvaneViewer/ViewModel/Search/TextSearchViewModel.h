#pragma once

#include "TextItemViewModel.h"

#include <Records/Device.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QCoreServiceManager;

// The text (POS) search page's result table. It loads the tills of every
// recorder once, sends the searches and keeps the rows of the current one.
//
// A recorder runs one long search at a time, so the searches of one device
// go out one after another, each when the previous one answered; devices
// run side by side. Each device keeps its own till list: a row's till name
// and character set come from its own device. The search ends (one
// searchFinished) when every device has answered, or at once when the user
// cancels or nothing could be sent; answers of an ended search are dropped.
//
// Threads: GUI thread only (replies arrive queued).
class TextSearchViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(TextItemViewModel* textItemViewModel READ textItemViewModel NOTIFY textItemViewModelChangedEvent)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)

public:
    enum Role {
        HoveredRole = Qt::UserRole,
        DateTimeIdRole,
        DeviceNameIdRole,
        PosNameIdRole,
        ChannelIdRole,
        ChannelIdsRole,
        TextDataIdRole,
        BookmarkIdRole,
        IsDeletedChannelRole,
        // The row's channels as the operator counts them, from 1 ("0,2" is
        // "1,3"); channelIdRole keeps the device's own list.
        ChannelTextRole,
    };
    static constexpr int ColumnCount = 7;

    explicit TextSearchViewModel(QObject* parent = nullptr);
    explicit TextSearchViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~TextSearchViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    static QHash<int, QByteArray> RoleNameTable();

    Q_INVOKABLE void initialize();
    Q_INVOKABLE bool search(bool allDevice, QStringList channels, QString keyword, QDateTime from, QDateTime to,
                            bool isWholeWord, bool isCaseSensitive);
    // Ends the running search: the devices still asked stop polling, and
    // their answers are dropped.
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE void sort(int column, Qt::SortOrder order) override;
    Q_INVOKABLE void sort(int column) { sort(column, Qt::AscendingOrder); }
    Q_INVOKABLE QString getDeviceID(QString deviceName) const { return m_textItemViewModel.getDeviceID(deviceName); }
    Q_INVOKABLE qlonglong getServiceTime(QString deviceTime) const;
    Q_INVOKABLE int totalCount() const { return m_totalCount; }

    TextItemViewModel* textItemViewModel() { return &m_textItemViewModel; }
    bool searching() const { return !m_pending.empty(); }
    int sortColumn() const { return m_sortColumn; }
    int sortOrder() const { return m_sortOrder; }
    // The till list a device answered (empty before or on failure).
    std::vector<Corvane::Device::TextSearchItem> posConfList(const std::string& deviceId) const;

    // The till name of a row: the first enabled till of its device whose id
    // occurs in the row's channel list.
    static QString PosName(const std::vector<Corvane::Device::TextSearchItem>& tills, const std::string& channelIDList);
    // The till a receipt names: the till of its list with the receipt's till
    // number ("DeviceID"), when enabled. A receipt whose number no till of
    // the list has (none, or a device that leaves it out) falls back on
    // PosName.
    static QString ReceiptPosName(const std::vector<Corvane::Device::TextSearchItem>& tills, int posDeviceID,
                                  const std::string& channelIDList);
    // "0,2" -> "1,3"; an entry that is not a number is kept as it is.
    static QString OneBasedChannels(const std::string& channelIDList);
    // The number of entries of a comma-separated list ("" 0, "1," 1, ",1" 2).
    static int ChannelCount(const std::string& channelIDList);

signals:
    void searchStarted();
    void searchFinished();
    void totalCountChanged();
    void searchingChanged();
    void textItemViewModelChangedEvent(TextItemViewModel* model);

private:
    struct PendingSearch {
        std::string deviceId;
        std::string index; // the till number, counted from 1
    };
    void searchPosConf(const std::string& deviceId);
    void sendNext(const std::string& deviceId);
    void onSearchReply(int searchNumber, const std::string& deviceId,
                       const std::shared_ptr<Corvane::Device::DeviceTextSearchResultResponse>& response);
    void finish();
    QString deviceName(const std::string& deviceId) const;

    QCoreServiceManager* m_bridge = nullptr;
    TextItemViewModel m_textItemViewModel;
    int m_hoveredRow = -1;
    int m_totalCount = 0;
    int m_sortColumn = 1;
    int m_sortOrder = Qt::DescendingOrder;
    std::vector<Corvane::Device::TextSearchResult> m_textItems;
    std::map<std::string, std::vector<Corvane::Device::TextSearchItem>> m_posConfLists;
    std::map<std::string, Corvane::Core::Device> m_devices;

    // The running search: its number (answers of others are dropped), the
    // searches each device still has to run, and the devices asked now.
    int m_searchNumber = 0;
    std::map<std::string, std::deque<PendingSearch>> m_queues;
    std::set<std::string> m_pending;
    std::shared_ptr<Corvane::Device::DeviceTextSearchRequest> m_template;
};
