#pragma once

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QCoreServiceManager;

// The smart search page's result table. It collects the lines and areas
// drawn on one channel's tile, sends one search for that channel and track,
// keeps the last result of every channel and track searched (by the key
// "<device>_<channel>_<track>") and shows the result of the selected key,
// sorted by one column and filtered by result type.
//
// A search a device never finishes can be given up (cancelSearch): the
// device is told to stop, and the search's answer, should one come, is
// dropped.
//
// Threads: GUI thread only (replies arrive queued); only the type filter
// runs its predicate on Qt's pool while the GUI thread waits.
class SmartSearchViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)

public:
    enum Role {
        HoveredRole = Qt::UserRole,
        EventImageRole,
        DeviceTimeRole,
    };
    static constexpr int ColumnCount = 2;

    explicit SmartSearchViewModel(QObject* parent = nullptr);
    explicit SmartSearchViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~SmartSearchViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void selectChannel(QString channelKey);
    Q_INVOKABLE QVariantList getSelectedChannelResult() const;
    Q_INVOKABLE void sort(int column, Qt::SortOrder order) override;
    Q_INVOKABLE void sort(int column) { sort(column, Qt::AscendingOrder); }
    Q_INVOKABLE void filter(QStringList types);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE void clear();
    // Gives up the searches still running: their devices are told to stop
    // and their answers are dropped.
    Q_INVOKABLE void cancelSearch();

    int totalCount() const;
    bool searching() const { return !m_outstanding.empty(); }
    // The request the next searchRequest sends (tests).
    const std::vector<Corvane::Device::SmartSearchArea>& areas() const { return m_areas; }
    const std::vector<Corvane::Device::SmartSearchLine>& lines() const { return m_lines; }

    // "MotionDetection", "Entering", "Exiting", "Passing"; "Unknown" for
    // any other result type.
    static QString TypeName(int resultType);
    static QString Key(const QString& deviceId, const QString& channelId, int overlappedId);

public slots:
    void clearRequest();
    void setSearchParam(qlonglong fromDate, qlonglong toDate, int overlappedID, QString channelId);
    void addLine(int eventType, QList<float> coordinates);
    void addArea(int areaType, QList<float> coordinates, QList<int> eventTypes, QList<int> aiTypes);
    // Sends the search; false when none could be sent (no object cache, a
    // channel text not "<device>_<channel>", a channel the cache does not
    // know), so the page ends its busy phase itself.
    bool searchRequest();

signals:
    void totalCountChanged();
    void searchingChanged();
    void resultUpdated(QSet<QString> typeSet);
    void smartSearchFinished();
    void smartSearchNoData(bool isSuccess);

private:
    struct Outstanding {
        QString key;
        std::string deviceId;
    };
    void onReply(int requestNumber, const std::shared_ptr<Corvane::Device::DeviceSmartSearchResponse>& response);
    void reloadTableData();
    void refilter();
    QString cellText(int row, int column) const;
    const Corvane::Device::SmartSearchResult* storedResult(int row) const;

    QCoreServiceManager* m_bridge = nullptr;
    qlonglong m_fromDate = 0;
    qlonglong m_toDate = 0;
    int m_overlappedId = 0;
    QString m_channelId;
    std::vector<Corvane::Device::SmartSearchArea> m_areas;
    std::vector<Corvane::Device::SmartSearchLine> m_lines;
    QVector<QVector<QVariant>> m_data;
    QVector<int> m_index;
    QVector<int> m_sortedIndex;
    QSet<QString> m_typeSet;
    QStringList m_filterTypes;
    int m_hoveredRow = -1;
    QString m_selectedChannelKey;
    QMap<QString, std::vector<Corvane::Device::SmartSearchResult>> m_results;

    int m_requestNumber = 0;
    std::map<int, Outstanding> m_outstanding;
};
