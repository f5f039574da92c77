/*
 * Serves search results as a five-column table whose visible rows are only a list of record
 * numbers, m_index, pointing into two parallel stores: the owner's records and the display cells
 * built by the worker thread. setData hands the list to the worker and notes the pass number;
 * processComplated later installs that pass's cells and orders on the GUI thread. Sorting and
 * filtering never move cells: sortFilter rebuilds m_index from the worker's orders inside a model
 * reset. Bookmark edits write the record and the cell together so both stores agree. Best-shot
 * pictures are fetched on request, and a request number discards late answers.
 */
#include "GridListViewModel.h"

#include <BestShotItemModel.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/DeviceSearchRequests.h>

#include <QColor>
#include <QLatin1Char>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

using Corvane::Device::DeviceUrlSnapShotRequest;
using Corvane::Device::DeviceUrlSnapShotResponse;
using Corvane::Device::MetaAttribute;

namespace {

// The width of a display row. It has to match the cells the worker writes for each record and the
// names in CsvHeader, since exportCSV writes this many fields per line.
constexpr int kColumns = 5;
constexpr int kBookmarkColumn = 0;

bool HasBookmark(const QString& bookmarkId)
{
    return !bookmarkId.isEmpty() && bookmarkId != QLatin1String("00000000000000000000000000000000");
}

// A one-pixel picture, so that image() holds a valid QImage before the first best shot arrives.
// The reported width and height still start at 0.
QImage StartPicture()
{
    QImage picture(1, 1, QImage::Format_RGB888);
    picture.fill(QColor(0x23, 0x23, 0x23));
    return picture;
}

} // namespace

GridListViewModel::GridListViewModel(QObject* parent)
    : GridListViewModel(QCoreServiceManager::Instance(), parent)
{
}

GridListViewModel::GridListViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_gridListThread(bridge)
    , m_data(new QVector<QVector<QVariant>>)
    , m_dateTimeDescIndex(new QVector<int>)
    , m_cameraDescIndex(new QVector<int>)
    , m_image(StartPicture())
    , m_bridge(bridge)
{
    // The worker emits this signal from run(), outside this object's thread, so Qt queues the call
    // and the slot runs on the GUI thread. That is why the slot can change the model without a
    // lock.
    connect(&m_gridListThread, &GridListThread::processCompleted, this, &GridListViewModel::processComplated);
    connect(&m_csvExport, &Corvane::Viewer::LogCsvExport::finished, this, &GridListViewModel::exportFinished);
}

// Members are destroyed in reverse order of declaration, so the worker, declared first, goes last
// and its destructor lets a pass under way finish. A completion queued by then is not delivered,
// because Qt drops pending calls to a destroyed receiver.
GridListViewModel::~GridListViewModel() = default;

int GridListViewModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a view asks for the children of a cell; a flat table has none. The
    // count is that of the rows kept by the filter, not of all records.
    return parent.isValid() ? 0 : m_index.size();
}

int GridListViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QHash<int, QByteArray> GridListViewModel::roleNames() const
{
    // Delegates find the roles by these strings, so a renamed one breaks them without a compile
    // error. Note that EventImageRole starts with a capital, unlike the others.
    return {
        {Qt::DisplayRole, "displayRole"},     {HoveredRole, "hoveredRole"},
        {EventImageRole, "EventImageRole"},   {DeviceIdRole, "deviceIdRole"},
        {ChannelIdRole, "channelIdRole"},     {ServiceTimeRole, "serviceTimeRole"},
        {DeviceTimeRole, "deviceTimeRole"},   {EventLogIdRole, "eventLogIdRole"},
        {BookmarkIdRole, "bookmarkIdRole"},   {ImageUrlRole, "imageUrlRole"},
        {AttributeTypeRole, "attributeTypeRole"},
    };
}

// Takes a record number, not a view row. The range check matters because the owner can empty or
// shorten the list while m_index still holds old numbers. The pointer is good only until the owner
// next changes the list, so callers use it at once.
const MetaAttribute* GridListViewModel::record(int i) const
{
    if (!m_metaAttrs || i < 0 || static_cast<size_t>(i) >= m_metaAttrs->size())
        return nullptr;
    return &(*m_metaAttrs)[static_cast<size_t>(i)];
}

// Also takes a record number. An empty QVariant stands for a missing cell, so callers can convert
// the result to a string without checking first.
QVariant GridListViewModel::cell(int i, int column) const
{
    if (!m_data || i < 0 || i >= m_data->size() || column < 0 || column >= (*m_data)[i].size())
        return QVariant();
    return (*m_data)[i][column];
}

QVariant GridListViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_index.size())
        return QVariant();
    // Translates the view row to a record number: with m_index {2, 0, 1}, view row 0 shows record
    // 2. Everything below except the hover test uses the record number.
    const int i = m_index[index.row()];
    const MetaAttribute* r = record(i);
    switch (role) {
    case Qt::DisplayRole:
        return cell(i, index.column()).toString();
    case HoveredRole:
        return index.row() == m_hoveredRow;
    case EventImageRole:
        return QString();
    case DeviceIdRole:
        return r ? QString::fromStdString(r->deviceId) : QString();
    case ChannelIdRole:
        return r ? QString::number(r->channelId) : QString();
    case ServiceTimeRole:
        return r ? QVariant(QString()) : QVariant(0);
    case DeviceTimeRole:
        return r ? static_cast<qint64>(r->deviceTime) : qint64(0);
    case EventLogIdRole:
        return r ? QString::fromStdString(r->eventLogId) : QString();
    case BookmarkIdRole:
        // Ignores the index's column, so any cell of the row yields its bookmark id.
        return cell(i, kBookmarkColumn).toString();
    case ImageUrlRole:
        return r ? QString::fromStdString(r->imageUrl) : QString();
    case AttributeTypeRole:
        return r ? QVariant(r->attributeType) : QVariant(QString());
    default:
        return QVariant();
    }
}

void GridListViewModel::setData(std::vector<MetaAttribute>* metaAttrs)
{
    m_metaAttrs = metaAttrs;
    CLOG_DEBUG(Corvane::LogTag::None, "start process");
    // The pass number is stored only after the worker has the list. A fast build cannot overtake
    // this, as its queued completion waits until control returns to the event loop. Until then the
    // old rows stay on show and m_buildPending makes sortFilter postpone its work.
    m_installablePass = m_gridListThread.process(metaAttrs);
    m_buildPending = m_installablePass != 0;
}

void GridListViewModel::processComplated(std::vector<MetaAttribute>* metaAttrs,
                                         QSharedPointer<QVector<QVector<QVariant>>> data,
                                         QSharedPointer<QVector<int>> dateTimeDescIndex,
                                         QSharedPointer<QVector<int>> cameraDescIndex, QVector<QStringList> cameraList,
                                         QSet<QString> metaAttrSet, quint64 pass)
{
    Q_UNUSED(metaAttrSet);
    // If setData is called twice and returns passes 4 and 5, the build of pass 4 is dropped when
    // it arrives and only 5 is installed. After clearData the expected number is 0, which no build
    // carries.
    if (pass == 0 || pass != m_installablePass) {
        CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::processComplated() build of pass {} dropped (latest {})",
                   pass, m_installablePass);
        return;
    }
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::processComplated()");
    // Has to be cleared before the sortFilter call below, which would otherwise only postpone
    // itself again.
    m_buildPending = false;
    beginResetModel();
    m_metaAttrs = metaAttrs;
    m_data = data;
    // New rows open with the newest first; a sort or filter chosen during the build replaces this
    // order further down.
    m_index = dateTimeDescIndex ? *dateTimeDescIndex : QVector<int>();
    m_dateTimeDescIndex = dateTimeDescIndex;
    m_cameraDescIndex = cameraDescIndex;
    // The rows were built from a copy: a bookmark that changed since shows
    // as it is now.
    if (m_metaAttrs && m_data)
        for (int i = 0; i < m_data->size() && static_cast<size_t>(i) < m_metaAttrs->size(); ++i)
            if (cell(i, kBookmarkColumn).toString().toStdString() != (*m_metaAttrs)[i].bookmarkId)
                (*m_data)[i][kBookmarkColumn] = QString::fromStdString((*m_metaAttrs)[i].bookmarkId);
    // The reset is closed before sortFilter runs, because that opens a reset of its own and the
    // two must not nest.
    endResetModel();
    m_totalCount = metaAttrs ? static_cast<int>(metaAttrs->size()) : 0;
    if (m_sortFilterPending) {
        m_sortFilterPending = false;
        sortFilter(); // announces the count of the rows it keeps
    } else {
        emit totalCountChanged();
    }
    // Sent last, so a receiver that reads the table or totalCount already sees the new rows.
    emit searchFinished(cameraList);
}

void GridListViewModel::sort(int column, Qt::SortOrder order)
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::sort() {} {}", column, static_cast<int>(order));
    // The best-shot and properties columns have no order of their own.
    if (column < 0 || column > 2)
        return;
    // The choice is stored before sortFilter runs, so it survives a postponed call and later
    // filter changes keep the same order.
    m_sortColumn = column;
    m_sortOrder = order;
    sortFilter();
}

void GridListViewModel::filter(QStringList channels)
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::filter() : channels={}", channels.join(',').toStdString());
    // Replaces the previous selection as a whole. An empty list lets every channel through.
    m_channelFilter = channels;
    sortFilter();
}

void GridListViewModel::applyFilter(Corvane::Device::MetaFilter& metaFilter)
{
    m_metaFilter = metaFilter;
    // A separate flag records that a filter was set, since the filter object alone does not tell.
    // It stays set until clearData.
    m_filterApplied = true;
    sortFilter();
}

bool GridListViewModel::containsChannel(int i) const
{
    if (m_channelFilter.isEmpty())
        return true;
    const MetaAttribute* r = record(i);
    if (!r)
        return false;
    const QString deviceId = QString::fromStdString(r->deviceId);
    const QString channel = QString::number(r->channelId);
    // Entries have the form device id, underscore, channel number. Splitting at the last
    // underscore allows underscores in the device id: "cam_01_3" gives device "cam_01" and channel
    // "3".
    for (const QString& entry : m_channelFilter) {
        // Channel numbers hold no "_"; an entry without one names no channel.
        const int split = entry.lastIndexOf(QLatin1Char('_'));
        if (split < 0)
            continue;
        if (entry.left(split) == deviceId && entry.mid(split + 1) == channel)
            return true;
    }
    return false;
}

bool GridListViewModel::containsFilteringOption(int i) const
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::containsFilteringOption()");
    // Runs on pool threads during the filter pass, so it may only read members. A record number
    // with no record behind it fails the filter. If only channels were chosen, records are still
    // tested here, against a default-constructed filter.
    const MetaAttribute* r = record(i);
    return r && BestShotItemModel::PassesFilter(*r, m_metaFilter);
}

// Always starts from the full order of all records, not from the current m_index, so loosening a
// filter brings hidden rows back.
void GridListViewModel::sortFilter()
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::sortFilter");
    if (m_buildPending) {
        // The rows shown belong to an earlier list: the choice waits for the
        // latest list's rows.
        m_sortFilterPending = true;
        return;
    }
    // clearData leaves these pointers null, so a sort or filter on a cleared table stores its
    // choice and stops here. All early returns come before beginResetModel, which keeps the begin
    // and end calls paired.
    if (!m_dateTimeDescIndex) {
        CLOG_DEBUG(Corvane::LogTag::None, "m_dateTimeDescIndex is null");
        return;
    }
    if (!m_cameraDescIndex) {
        CLOG_DEBUG(Corvane::LogTag::None, "m_cameraDescIndex is null");
        return;
    }
    if (!m_metaAttrs)
        return;
    if (!m_data) {
        CLOG_DEBUG(Corvane::LogTag::None, "m_data is null");
        return;
    }
    beginResetModel();
    QVector<int> order;
    switch (m_sortColumn) {
    case 0: {
        CLOG_DEBUG(Corvane::LogTag::None, "Start sort 0");
        order.resize(m_data->size());
        std::iota(order.begin(), order.end(), 0);
        // The marks are worked out once per record, so the comparison below does not convert
        // strings each time it is called.
        QVector<char> marked(m_data->size());
        for (int i = 0; i < m_data->size(); ++i)
            marked[i] = HasBookmark(cell(i, kBookmarkColumn).toString());
        const bool bookmarkedFirst = m_sortOrder == Qt::DescendingOrder;
        // Ties fall back to the record number, which makes the result repeatable although
        // std::sort is not stable. With records 1 and 3 of four bookmarked, descending gives 1, 3,
        // 0, 2 and ascending gives 0, 2, 1, 3.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            if (marked[a] != marked[b])
                return bookmarkedFirst ? marked[a] > marked[b] : marked[a] < marked[b];
            return a < b;
        });
        break;
    }
    case 1:
        CLOG_DEBUG(Corvane::LogTag::None, "Start sort 1 : sort of Date&Time");
        // A copy, because the reversal below works in place and the shared vector must stay
        // descending for the next sort. Reversing also flips the order of rows with equal times.
        order = *m_dateTimeDescIndex;
        if (m_sortOrder == Qt::AscendingOrder)
            std::reverse(order.begin(), order.end());
        break;
    case 2:
        CLOG_DEBUG(Corvane::LogTag::None, "Start sort 2 : sort of Channel name");
        order = *m_cameraDescIndex;
        if (m_sortOrder == Qt::AscendingOrder)
            std::reverse(order.begin(), order.end());
        break;
    default:
        break;
    }
    // With nothing to filter by, or no rows, the order is taken as it is and no pool work is
    // started.
    if (order.isEmpty() || (m_channelFilter.isEmpty() && !m_filterApplied)) {
        if (!order.isEmpty())
            CLOG_DEBUG(Corvane::LogTag::None, "copy m_index size : {}", order.size());
        m_index = order;
    } else {
        CLOG_DEBUG(Corvane::LogTag::None, "Start filterChannel");
        // The predicates run in parallel without a lock: the GUI thread, which makes all changes
        // to the records and filters, is blocked here until they finish. OrderedReduce keeps the
        // sort order, so {4, 1, 3, 0} with 4 and 3 rejected gives {1, 0}. SequentialReduce lets
        // one thread append at a time.
        m_index = QtConcurrent::blockingFilteredReduced<QVector<int>>(
            order,
            [this](int i) { return containsChannel(i) && containsFilteringOption(i); },
            [](QVector<int>& kept, int i) { kept.append(i); },
            QtConcurrent::OrderedReduce | QtConcurrent::SequentialReduce);
        if (!m_index.isEmpty())
            CLOG_DEBUG(Corvane::LogTag::None, "copy filter channel result size: {}", m_index.size());
    }
    CLOG_DEBUG(Corvane::LogTag::None, "complated sortFilter m_index size : {}", m_index.size());
    endResetModel();
    // From here on the count is that of the rows kept, replacing the full list size set by
    // processComplated.
    m_totalCount = m_index.size();
    emit totalCountChanged();
}

// Entering a row takes the hover over from the previous one; leaving counts only for the row
// hovered now. So if "enter 5" arrives before "leave 2", the late leave does not clear row 5.
void GridListViewModel::setHoveredRow(int rowNum, bool hovered)
{
    if (hovered) {
        const int old = m_hoveredRow;
        m_hoveredRow = rowNum;
        // With no row hovered before, only the new row changes.
        const int first = old < 0 ? rowNum : std::min(old, rowNum);
        // One signal spans both rows: moving from row 2 to row 5 reports rows 2 to 5, including
        // those between, whose value has not changed.
        const int last = std::max(old, rowNum);
        if (first >= 0 && last < m_index.size())
            emit dataChanged(index(first, 0), index(last, kColumns - 1), {HoveredRole});
    } else if (rowNum == m_hoveredRow) {
        m_hoveredRow = -1;
        if (rowNum >= 0 && rowNum < m_index.size())
            emit dataChanged(index(rowNum, 0), index(rowNum, kColumns - 1), {HoveredRole});
    }
}

void GridListViewModel::setBookmarkCell(int i, const std::string& bookmarkId)
{
    if (!m_data || i >= m_data->size() || (*m_data)[i].isEmpty())
        return;
    (*m_data)[i][kBookmarkColumn] = QString::fromStdString(bookmarkId);
    // The cell is keyed by record number, so its view row has to be searched for. A row hidden by
    // the filter gives -1: its cell is updated but no view is told. The row also keeps its place
    // under a bookmark sort until the next sortFilter.
    const int row = m_index.indexOf(i);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {BookmarkIdRole});
}

void GridListViewModel::updateBookmark(std::string eventLogId, std::string bookmarkId)
{
    if (!m_metaAttrs)
        return;
    auto it = std::find_if(m_metaAttrs->begin(), m_metaAttrs->end(),
                           [&](const MetaAttribute& r) { return r.eventLogId == eventLogId; });
    if (it == m_metaAttrs->end())
        return;
    // Writing the owner's record as well matters during a build: the worker's copy still has the
    // old id, and processComplated corrects the cell from this record.
    it->bookmarkId = bookmarkId;
    setBookmarkCell(static_cast<int>(it - m_metaAttrs->begin()), bookmarkId);
}

void GridListViewModel::removeBookmark(std::string bookmarkId)
{
    if (!m_metaAttrs)
        return;
    // Only the first record with this id is cleared.
    auto it = std::find_if(m_metaAttrs->begin(), m_metaAttrs->end(),
                           [&](const MetaAttribute& r) { return r.bookmarkId == bookmarkId; });
    if (it == m_metaAttrs->end())
        return;
    it->bookmarkId.clear();
    setBookmarkCell(static_cast<int>(it - m_metaAttrs->begin()), std::string());
}

void GridListViewModel::clearData()
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::clearData()");
    beginResetModel();
    // Back to newest first, the order in which processComplated installs the next list.
    m_sortColumn = 1;
    m_sortOrder = Qt::DescendingOrder;
    m_channelFilter.clear();
    // The cells and orders are released, but m_metaAttrs still points to the owner's list, so
    // bookmark changes keep reaching its records. The picture on show is also left in place.
    m_data.reset();
    m_dateTimeDescIndex.reset();
    m_cameraDescIndex.reset();
    m_index.clear();
    // The attribute filter was the last search's: kept, it would hide rows
    // of the next one while the pane shows nothing ticked.
    m_metaFilter = Corvane::Device::MetaFilter();
    m_filterApplied = false;
    // A build still on its way belongs to the list this clear ends.
    m_installablePass = 0;
    m_buildPending = false;
    m_sortFilterPending = false;
    // A picture asked for a row of that list is not shown when it comes.
    ++m_pictureRequest;
    endResetModel();
    if (m_totalCount != 0) {
        m_totalCount = 0;
        emit totalCountChanged();
    }
}

QStringList GridListViewModel::CsvHeader()
{
    // The names follow the column order of the cells.
    return {QStringLiteral("Bookmark"), QStringLiteral("Date&Time"), QStringLiteral("Channel Name"),
            QStringLiteral("Best Shot"), QStringLiteral("Object Properties")};
}

bool GridListViewModel::exportCSV(QString path, QString fileName)
{
    QList<QStringList> rows;
    rows.reserve(m_index.size());
    // Walks the view rows, so the export holds just the filtered rows in their displayed order.
    // The text is copied before the export starts, so later sorts or a clear do not alter it.
    for (int row = 0; row < m_index.size(); ++row) {
        QStringList fields;
        for (int column = 0; column < kColumns; ++column)
            fields << cell(m_index[row], column).toString();
        rows.append(fields);
    }
    return m_csvExport.start(path, fileName, CsvHeader(), std::move(rows));
}

void GridListViewModel::getBestShotImage(QString deviceID, QString imageUrl)
{
    CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::getBestShotImage");
    // The size the device reported for this picture bounds its decode.
    int reportedWidth = 0;
    int reportedHeight = 0;
    if (m_metaAttrs)
        for (const MetaAttribute& r : *m_metaAttrs)
            if (r.imageUrl == imageUrl.toStdString() && r.deviceId == deviceID.toStdString()) {
                // Copied now and captured by value, because the list may have been emptied or
                // replaced when the reply arrives. Both stay 0 if no record has this device and
                // url.
                reportedWidth = r.imageWidth;
                reportedHeight = r.imageHeight;
                break;
            }
    auto request = std::make_shared<DeviceUrlSnapShotRequest>();
    request->deviceID = deviceID.toStdString();
    request->urlList = {imageUrl.toStdString()};
    if (!m_bridge)
        return;
    // Only the latest press shows its picture: an earlier one answered late
    // would replace it with another row's.
    const quint64 press = ++m_pictureRequest;
    m_bridge->RequestToCoreService(
        &Corvane::Core::ICoreService::DeviceUrlSnapShot, this, request,
        [this, reportedWidth, reportedHeight, press](const QCoreServiceReplyPtr& reply) {
            CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot - Res start");
            // If press 8 follows press 7, the reply to 7 no longer matches the counter and is
            // dropped. clearData advances the counter too, which discards a reply still on its
            // way. Each early return below leaves the current picture and its size untouched.
            if (press != m_pictureRequest) {
                CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot - an earlier press's picture is dropped");
                return;
            }
            const auto response = reply ? reply->As<DeviceUrlSnapShotResponse>() : nullptr;
            if (!response || response->errorCode != Corvane::ErrorCode::Success) {
                CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot, isFailed={}", true);
                return;
            }
            if (response->snapShots.empty()) {
                CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot, snapShots is empty");
                return;
            }
            const auto& snapShot = response->snapShots.front();
            if (!snapShot.isSuccess)
                return;
            const QImage picture = BestShotItemModel::DecodeBestShot(snapShot.image, reportedWidth, reportedHeight);
            if (picture.isNull()) {
                CLOG_DEBUG(Corvane::LogTag::None, "GridListViewModel::getBestShotImage picture refused, {} bytes",
                           snapShot.image.size());
                return;
            }
            // The picture and both sizes are stored before imageChanged goes out, so a handler of
            // that signal reads values that belong together. A size signal is sent only if that
            // size differs.
            m_image = picture;
            if (picture.width() != m_imageWidth) {
                m_imageWidth = picture.width();
                emit imageWidthChanged(m_imageWidth);
            }
            if (picture.height() != m_imageHeight) {
                m_imageHeight = picture.height();
                emit imageHeightChanged(m_imageHeight);
            }
            emit imageChanged();
        });
}

void GridListViewModel::setImage(const QImage& image)
{
    // QImage compares contents, not just handles, so an equal picture from another source raises
    // no signal. Width and height are not derived here; they have their own setters.
    if (image == m_image)
        return;
    m_image = image;
    emit imageChanged();
}

void GridListViewModel::setImageWidth(int imageWidth)
{
    // Returning on an equal value keeps two-way bindings from signalling each other endlessly; the
    // other property setters do the same.
    if (imageWidth == m_imageWidth)
        return;
    m_imageWidth = imageWidth;
    emit imageWidthChanged(imageWidth);
}

void GridListViewModel::setImageHeight(int imageHeight)
{
    if (imageHeight == m_imageHeight)
        return;
    m_imageHeight = imageHeight;
    emit imageHeightChanged(imageHeight);
}

void GridListViewModel::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Only stores and announces the flag; rows, filters and pending builds do not depend on it.
    m_visible = visible;
    emit visibleChanged(visible);
}
