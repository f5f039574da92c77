#pragma once

#include "GridListThread.h"

#include <LogCsvExport.h>

#include <Records/MetaFilter.h>
#include <Responses/DeviceSearchResponses.h>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <string>
#include <vector>

class QCoreServiceManager;

// The AI search results as a table: bookmark button, date and time, channel
// name, best-shot mark ("O"/"X") and object properties. Rows are built by
// the row builder off the GUI thread; the table sorts by the first three
// columns by copying the builder's order vectors (the bookmark column is
// sorted on demand), filters by channel keys and by the attribute filter,
// fetches a pressed row's best-shot picture, and follows bookmark changes.
//
// A build is installed only when it comes from the latest setData with no
// clearData after it: a build of an older list, arriving late, would index
// a list that has been emptied or replaced. The best-shot picture comes
// from a device: it is decoded only after its header, within twice the
// result's reported resolution; a refused picture leaves the one shown, and
// only the latest press's picture is shown. A clear forgets the rows, the
// count, the channel filter and the attribute filter.
//
// Threads: GUI thread; the filter pass runs on the global thread pool while
// the GUI thread waits.
class GridListViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int imageWidth READ imageWidth WRITE setImageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(int imageHeight READ imageHeight WRITE setImageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    enum Role {
        HoveredRole = Qt::UserRole, // 256
        EventImageRole,
        DeviceIdRole,
        ChannelIdRole,
        ServiceTimeRole,
        DeviceTimeRole,
        EventLogIdRole,
        BookmarkIdRole, // 263
        ImageUrlRole,
        AttributeTypeRole, // 265
    };

    // The snapshot requests and channel names go through the program's bridge.
    explicit GridListViewModel(QObject* parent = nullptr);
    explicit GridListViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~GridListViewModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Columns 0 (bookmarked first when descending), 1 and 2; any other
    // column keeps the current order.
    Q_INVOKABLE void sort(int column, Qt::SortOrder order) override;
    Q_INVOKABLE void sort(int column) { sort(column, Qt::AscendingOrder); }
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    // RFC 4180 fields as the log tables write them; false only when the
    // file cannot be opened.
    Q_INVOKABLE bool exportCSV(QString path, QString fileName);
    Q_INVOKABLE int totalCount() const { return m_totalCount; }
    Q_INVOKABLE void filter(QStringList channels);
    Q_INVOKABLE void getBestShotImage(QString deviceID, QString imageUrl);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    int imageWidth() const { return m_imageWidth; }
    void setImageWidth(int imageWidth);
    int imageHeight() const { return m_imageHeight; }
    void setImageHeight(int imageHeight);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);

    // The object search view model's result list (not owned; it outlives
    // the table's use of it and is changed only on the GUI thread).
    void setData(std::vector<Corvane::Device::MetaAttribute>* metaAttrs);
    void applyFilter(Corvane::Device::MetaFilter& metaFilter);
    void clearData();
    void updateBookmark(std::string eventLogId, std::string bookmarkId);
    void removeBookmark(std::string bookmarkId);

    // The header line of exportCSV, one name per written column.
    static QStringList CsvHeader();

signals:
    void totalCountChanged();
    void searchStarted();
    void searchFinished(QVector<QStringList> cameraList);
    void channelFilterChanged(QVector<QStringList> cameraList);
    void imageChanged();
    void imageWidthChanged(int imageWidth);
    void imageHeightChanged(int imageWidth);
    void visibleChanged(bool visible);
    // The end of an export: the file written, or the file and why not.
    void exportFinished(bool ok, QString filePath, QString error);

private slots:
    void processComplated(std::vector<Corvane::Device::MetaAttribute>* metaAttrs,
                          QSharedPointer<QVector<QVector<QVariant> > > data,
                          QSharedPointer<QVector<int> > dateTimeDescIndex,
                          QSharedPointer<QVector<int> > cameraDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> metaAttrSet, quint64 pass);

private:
    void sortFilter();
    bool containsChannel(int i) const;
    bool containsFilteringOption(int i) const;
    const Corvane::Device::MetaAttribute* record(int i) const;
    QVariant cell(int i, int column) const;
    void setBookmarkCell(int i, const std::string& bookmarkId);

    GridListThread m_gridListThread;
    Corvane::Viewer::LogCsvExport m_csvExport;
    std::vector<Corvane::Device::MetaAttribute>* m_metaAttrs = nullptr;
    QSharedPointer<QVector<QVector<QVariant>>> m_data;
    QVector<int> m_index;
    QSharedPointer<QVector<int>> m_dateTimeDescIndex;
    QSharedPointer<QVector<int>> m_cameraDescIndex;
    int m_totalCount = 0;
    int m_sortColumn = 1;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QStringList m_channelFilter;
    Corvane::Device::MetaFilter m_metaFilter;
    bool m_filterApplied = false;
    int m_hoveredRow = -1;
    QImage m_image;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    bool m_visible = false;
    // The pass of the latest setData; 0 after clearData (nothing installs).
    quint64 m_installablePass = 0;
    // The rows of the latest list are still being built; a sort or filter
    // asked for meanwhile is applied once they are in.
    bool m_buildPending = false;
    bool m_sortFilterPending = false;
    // The number of the latest best-shot picture request (press).
    quint64 m_pictureRequest = 0;
    QPointer<QCoreServiceManager> m_bridge;
};
