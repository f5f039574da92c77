/*
 * Turns search results into picture tiles a page at a time and keeps their layout, filter and
 * export in step. A search starts with clearAll, which raises the search number, and then setData;
 * makeTile creates a tile, collects its URL under its device and indexes it by TileKey.
 * sendRequests asks for the pictures, onSnapshots has them decoded on the pool and puts them into
 * the indexed tiles, and replyDone runs relayout once the outstanding count reaches zero.
 * loadMoreBestShots takes the same path for the records still held in m_remaining.
 */
#include "BestShotViewModel.h"

#include <BestShotItemModel.h>
#include <Interfaces/ICoreService.h>
#include <Locale/QLocaleManager.h>
#include <Log.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Requests/DeviceSearchRequests.h>
#include <Utility/AvailableFileName.h>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QLatin1Char>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

using Corvane::Device::DeviceUrlSnapShotRequest;
using Corvane::Device::DeviceUrlSnapShotResponse;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

// The bound TileWidth clamps to: 1048576, which a float holds exactly and an int can take.
constexpr float kWidestTile = 1 << 20;

// A time text as part of a file name.
QString FileNameTime(QString text)
{
    // A slash would split the name into folders and Windows accepts no colon in a file name, so
    // "14:07:09" becomes "14_07_09".
    return text.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('_'));
}

// What the export writes of one tile, taken on the GUI thread.
struct ExportedTile
{
    QString cameraName;
    QString displayTime;
    int objectId = 0;
    // The full picture is decoded in the task from the kept snapshot; a
    // tile without one gives its picture.
    QByteArray snapshot;
    int reportedWidth = 0;
    int reportedHeight = 0;
    QImage image;
};

} // namespace

BestShotViewModel::BestShotViewModel(QObject* parent)
    : BestShotViewModel(QCoreServiceManager::Instance(), parent)
{
}

BestShotViewModel::BestShotViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    // The window model works on the list member; the header declares it after the list, so it is
    // destroyed first.
    m_bestShotWindowModel.setList(&m_bestShotListModel);
}

BestShotViewModel::~BestShotViewModel()
{
    // The list leaves its tiles to their maker. The export task holds only
    // its copies; it is waited for so that no file is half written at exit.
    m_bestShotListModel.clearAll();
    // m_remaining owns its records through raw pointers, so those that never became tiles are
    // deleted here.
    qDeleteAll(m_remaining);
    m_lastExport.waitForFinished();
}

// Computed in float because height * imageWidth could overflow an int. A 1920 x 1080 picture at
// height 200 gives 355.55, so 355; a negative imageWidth ends at 0.
int BestShotViewModel::TileWidth(int imageWidth, int imageHeight, int height)
{
    if (imageHeight <= 0)
        return height;
    const float width = static_cast<float>(height) * static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
    // The clamp has to come before the cast, since converting a float outside the range of int is
    // undefined: 100000000 x 1 at height 200 would be 20000000000.
    return static_cast<int>(std::clamp(width, 0.0f, kWidestTile));
}

void BestShotViewModel::setBestShotHeight(int height)
{
    // Stored first because relayout reads it. An unchanged height still emits and lays out again.
    m_bestShotHeight = height;
    emit bestShotHeightChanged(height);
    relayout(true);
}

void BestShotViewModel::setViewWidth(int width)
{
    m_viewWidth = width;
    emit viewWidthChanged(width);
    relayout(true);
}

int BestShotViewModel::viewHeight() const
{
    // Rows are laid out H + H / 50 + 6 apart; at H + 8 a row (the larger
    // for H under 100) the content would end above the last rows for any
    // H from 150 on, and the scroll bar would never reach them.
    const int pitch = std::max(m_bestShotHeight + 8, m_bestShotHeight + m_bestShotHeight / 50 + 6);
    // At the default height of 200 the pitch is max(208, 200 + 4 + 6) = 210, so three rows give
    // 630 and an empty list gives 0.
    return m_bestShotListModel.rowWidths().size() * pitch;
}

void BestShotViewModel::setSelectedIndex(int selectedIndex)
{
    // Kept and announced as given, even when it is -1 or past the end; only the item lookup below
    // is range checked.
    m_selectedIndex = selectedIndex;
    emit selectedIndexChanged(selectedIndex);
    const auto& items = m_bestShotListModel.items();
    // An index outside the list selects nothing.
    emit selectedItemChanged(selectedIndex >= 0 && selectedIndex < items.size() ? items[selectedIndex] : nullptr);
}

// With applyFilter set, the visible flags are worked out anew, and an empty filter shows every
// tile. Without it the flags stay as they are, which addFlagedItem and scrolled pages rely on.
void BestShotViewModel::relayout(bool applyFilter)
{
    if (applyFilter) {
        if (!m_filter.isEmpty())
            m_bestShotListModel.applyFilter(m_filter);
        else
            m_bestShotListModel.setAllVisible(true);
    }
    // The layout precedes the signals because viewHeight() counts the rows; announced earlier, it
    // would still tell the old height.
    m_bestShotListModel.layoutItems(m_viewWidth, m_bestShotHeight);
    m_bestShotListModel.updatePositionRoles(0);
    emit viewHeightChanged(viewHeight());
    emit bestShotCountChanged(bestShotCount());
}

BestShotItemModel* BestShotViewModel::makeTile(const MetaAttribute& result, UrlsByDevice& requests)
{
    auto* tile = new BestShotItemModel(m_bridge.data());
    tile->setImageWidth(result.imageWidth);
    tile->setImageHeight(result.imageHeight);
    tile->setMetaAttribute(result);
    tile->setHeight(m_bestShotHeight);
    tile->setWidth(TileWidth(result.imageWidth, result.imageHeight, m_bestShotHeight));
    // Grouping by device makes the size of this map the number of replies to expect, however many
    // URLs each device has.
    requests[result.deviceId].push_back(result.imageUrl);
    // A multimap, so a second tile with the same device and URL is added beside the first and both
    // receive the picture.
    m_tilesByImageUrl.insert(TileKey(result.deviceId, result.imageUrl), tile);
    m_bestShotListModel.appendItem(tile);
    return tile;
}

// Neither the tiles nor m_remaining are emptied here, so clearAll has to run first; otherwise the
// new results join the old ones under the same search number. With 75 results and a first page of
// 60, 60 tiles are made and 15 records wait for loadMoreBestShots.
void BestShotViewModel::setData(const std::vector<MetaAttribute>& results)
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::setData {}", results.size());
    emit openLoading();
    // Lets loadMoreBestShots through, which returns at once until this is set.
    m_dataReceived.exchange(true);
    m_outstandingReplies.exchange(0);
    for (const MetaAttribute& result : results)
        m_remaining.append(new MetaAttribute(result));

    UrlsByDevice requests;
    int made = 0;
    while (made < m_firstPageSize && !m_remaining.isEmpty()) {
        // Takes ownership over from the list; the record is freed at the end of the round.
        std::unique_ptr<MetaAttribute> result(m_remaining.takeFirst());
        makeTile(*result, requests);
        ++made;
    }
    // One reply is expected per device, not per tile: 60 tiles from 3 devices count as 3. Set
    // before sending, so that a reply arriving while the loop still sends finds the full count.
    m_outstandingReplies.exchange(static_cast<int>(requests.size()));
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::setData() bestshot request count {}", requests.size());
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::setData remain meta count {}", m_remaining.size());
    if (requests.empty()) {
        // Nothing to wait for (no result reached a tile).
        relayout(true);
        emit closeLoading();
        return;
    }
    sendRequests(requests, true, false);
}

void BestShotViewModel::loadMoreBestShots(bool isScrolled)
{
    if (!m_dataReceived.load()) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::loadMoreBestShots not received first meta - return");
        return;
    }
    if (m_remaining.isEmpty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::loadMoreBestShots size 0 - return");
        return;
    }
    emit openLoading();
    UrlsByDevice requests;
    int made = 0;
    for (auto it = m_remaining.begin(); it != m_remaining.end() && made < m_nextPageSize;) {
        // A record that fails the filter stays in the list, in its place, for a later filter to
        // pick up. If 4 of 15 records pass, 4 tiles are made and 11 records remain.
        if (!BestShotItemModel::PassesFilter(**it, m_filter)) {
            ++it;
            continue;
        }
        // Ownership moves before erase drops the pointer. erase returns the next position, so this
        // branch must not advance the iterator itself.
        std::unique_ptr<MetaAttribute> result(*it);
        it = m_remaining.erase(it);
        // Shown at once: the record has just passed the filter, and the relayout after a scrolled
        // page does not apply it again.
        makeTile(*result, requests)->setVisible(true);
        ++made;
    }
    CLOG_DEBUG(Corvane::LogTag::None, "loadMoreBestShots() remain meta count {}", m_remaining.size());
    m_outstandingReplies.exchange(static_cast<int>(requests.size()));
    // No record passed, so no tile was added and the layout still holds; only the busy indicator
    // opened above has to be closed.
    if (requests.empty()) {
        emit closeLoading();
        return;
    }
    sendRequests(requests, false, isScrolled);
}

void BestShotViewModel::sendRequests(const UrlsByDevice& requests, bool firstPage, bool isScrolled)
{
    // Captured by value in each callback, so onSnapshots can compare the number at sending time
    // with the current one.
    const std::uint64_t search = m_search;
    for (const auto& [deviceId, urls] : requests) {
        auto request = std::make_shared<DeviceUrlSnapShotRequest>();
        request->deviceID = deviceId;
        request->urlList = urls;
        if (!m_bridge)
            continue;
        // The device id is copied into the callback because the map belongs to the caller and may
        // be gone when the reply comes. A null reply is passed on as a null response, which counts
        // as a failed one.
        m_bridge->RequestToCoreService(
            &Corvane::Core::ICoreService::DeviceUrlSnapShot, this, request,
            [this, search, device = deviceId, firstPage, isScrolled](const QCoreServiceReplyPtr& reply) {
                onSnapshots(search, device, firstPage, isScrolled,
                            reply ? reply->As<DeviceUrlSnapShotResponse>() : nullptr);
            });
    }
}

QString BestShotViewModel::TileKey(const std::string& deviceId, const std::string& url)
{
    // The line break keeps the two parts apart: without it, device "a" with URL "bc" and device
    // "ab" with URL "c" would share a key.
    return QString::fromStdString(deviceId) + QLatin1Char('\n') + QString::fromStdString(url);
}

void BestShotViewModel::onSnapshots(std::uint64_t search, const std::string& deviceId, bool firstPage, bool isScrolled,
                                    const std::shared_ptr<DeviceUrlSnapShotResponse>& response)
{
    CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot - Res start");
    // Returns without replyDone, because the outstanding count now belongs to the newer search and
    // a stale reply would end its page too early.
    if (search != m_search) {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel: reply of an earlier search dropped");
        return;
    }
    std::vector<SnapshotJob> jobs;
    if (!response || response->errorCode != Corvane::ErrorCode::Success) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot, isFailed={}", true);
    } else if (response->snapShots.empty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceUrlSnapShot, snapShots is empty");
    } else {
        for (const auto& snapShot : response->snapShots) {
            if (!snapShot.isSuccess)
                continue;
            const QString key = TileKey(deviceId, snapShot.url);
            const BestShotItemModel* tile = m_tilesByImageUrl.value(key);
            if (!tile)
                continue;
            // The bytes are copied, so the task does not depend on how long the response lives;
            // the length is capped because it is passed as an int. Where several tiles share the
            // key, value() gave the one inserted last, and its sizes serve for all of them.
            jobs.push_back({key,
                            QByteArray(reinterpret_cast<const char*>(snapShot.image.data()),
                                       static_cast<int>(std::min<std::size_t>(snapShot.image.size(), INT_MAX))),
                            tile->imageWidth(), tile->imageHeight(), tile->pictureBox(), QImage()});
        }
    }
    // A failed or empty reply still has to be counted, or the page would never reach zero and the
    // busy indicator would stay open.
    if (jobs.empty()) {
        replyDone(firstPage, isScrolled);
        return;
    }
    // The pictures are decoded on the pool, over copies; what comes back is
    // shown only if no clearAll came meanwhile, and the reply then counts.
    auto* watcher = new QFutureWatcher<std::vector<SnapshotJob>>(this);
    // Connected before setFuture, so that a task finishing quickly cannot signal unheard.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, search, firstPage, isScrolled] {
        const std::vector<SnapshotJob> decoded = watcher->result();
        watcher->deleteLater();
        // Checked a second time because clearAll may have run during the decoding, and the index
        // would then belong to another search.
        if (search != m_search) {
            CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel: pictures of an earlier search dropped");
            return;
        }
        for (const SnapshotJob& job : decoded) {
            for (BestShotItemModel* tile : m_tilesByImageUrl.values(job.key)) {
                tile->setVisible(true);
                // A picture that does not decode, or is far larger than the
                // device reported, leaves the placeholder.
                if (!job.shown.isNull())
                    tile->setDecodedSnapshot(job.jpeg, job.shown, job.box);
            }
        }
        replyDone(firstPage, isScrolled);
    });
    // The lambda is mutable so that it can write each picture into its own jobs, which it then
    // hands back through the future.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [jobs = std::move(jobs)]() mutable {
        for (SnapshotJob& job : jobs)
            job.shown = BestShotItemModel::DecodeForTile(job.jpeg, job.reportedWidth, job.reportedHeight, job.box);
        return jobs;
    }));
}

void BestShotViewModel::replyDone(bool firstPage, bool isScrolled)
{
    // fetch_sub returns the value before the subtraction, hence the second - 1. Three devices give
    // 2, 1 and 0, and only the last goes on to the layout.
    const int outstanding = m_outstandingReplies.fetch_sub(1) - 1;
    if (outstanding != 0)
        return;
    // Only a scrolled further page skips the filter, as its tiles were chosen by it.
    relayout(firstPage || !isScrolled);
    emit closeLoading();
}

void BestShotViewModel::applyFilter(const MetaFilter& filter)
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::applyFilter");
    // Only existing tiles are filtered now; loadMoreBestShots tests the waiting records against
    // this stored filter when it takes them.
    m_filter = filter;
    relayout(true);
}

void BestShotViewModel::clearAll()
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::clearAll()");
    m_dataReceived.exchange(false);
    // From here on, replies and decoded pictures still under way carry an older number and are
    // dropped.
    ++m_search;
    emit viewHeightChanged(0);
    m_bestShotListModel.clearAll();
    // The index points at the tiles of the list just cleared, so the two are emptied together.
    m_tilesByImageUrl.clear();
    qDeleteAll(m_remaining);
    m_remaining.clear();
    m_filter = MetaFilter();
}

void BestShotViewModel::addFlagedItem(BestShotViewModel* source)
{
    CLOG_DEBUG(Corvane::LogTag::None, "addFlagedItem()");
    if (!source)
        return;
    for (BestShotItemModel* item : source->m_bestShotListModel.items()) {
        if (!item->flagChecked())
            continue;
        // The copy is not entered in m_tilesByImageUrl and no request is sent for it; its picture
        // comes from the original through sharePictureOf.
        auto* copy = new BestShotItemModel(m_bridge.data());
        copy->setImageWidth(item->imageWidth());
        copy->setImageHeight(item->imageHeight());
        copy->setX(item->x());
        copy->setY(item->y());
        copy->setWidth(item->width());
        copy->setHeight(item->height());
        copy->setRowNumber(item->rowNumber());
        copy->setSequenceOfRow(item->sequenceOfRow());
        copy->setVisible(item->visible());
        copy->setMetaAttribute(item->metaAttribute());
        copy->sharePictureOf(*item);
        // Set before the link, so that copying the flag writes nothing back.
        copy->setFlagChecked(item->flagChecked());
        copy->setSourceItem(item);
        m_bestShotListModel.appendItem(copy);
    }
    // False keeps the visible flags copied from the source; true would replace them by this view's
    // own filter.
    relayout(false);
}

void BestShotViewModel::exportImage(QString path)
{
    CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::exportImage() {}", path.toStdString());
    // The copy is taken here, on the GUI thread, where the tiles live; the
    // task never touches a tile.
    QList<ExportedTile> tiles;
    // Bytes and images are implicitly shared, so taking them copies no pixels. The shown image is
    // taken only where there are no snapshot bytes to decode.
    for (const BestShotItemModel* item : m_bestShotListModel.items())
        if (item->visible())
            tiles.append({item->cameraName(), item->displayTime(), item->metaAttribute().objectId,
                          item->snapshotBytes(), item->imageWidth(), item->imageHeight(),
                          item->snapshotBytes().isEmpty() ? item->image() : QImage()});
    // Taken once, so that all files of one export end in the same time.
    const QString now = Corvane::QLocaleManager::getInstance()->getDateTime(QDateTime::currentDateTime());
    m_lastExport = QtConcurrent::run(QThreadPool::globalInstance(), [path, now, tiles = std::move(tiles)] {
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::exportImage() copy start {}",
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString());
        // The values point into the task's own tiles, which stay unchanged while the map is used
        // because the lambda is not mutable. Keyed by full path, so of two tiles with the same
        // name the later one is kept.
        QMap<QString, const ExportedTile*> images;
        for (const ExportedTile& tile : tiles) {
            const QString fileName = Corvane::AvailableFileName(tile.cameraName) + QLatin1Char('_')
                                     + FileNameTime(tile.displayTime) + QLatin1Char('_')
                                     + QString::number(tile.objectId) + QLatin1Char('_') + FileNameTime(now)
                                     + QStringLiteral(".png");
            const QString fullName = path + QLatin1Char('/') + fileName;
            // A name that would lead out of the folder costs only its own tile; the others are
            // still written.
            if (!Corvane::PathStaysInFolder(path, fullName)) {
                CLOG_INFO(Corvane::LogTag::None, "BestShotViewModel::exportImage() name refused [{}]",
                          fileName.toStdString());
                continue;
            }
            images.insert(fullName, &tile);
        }
        CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::exportImage() copy end  {}",
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString());
        for (auto it = images.cbegin(); it != images.cend(); ++it) {
            const ExportedTile& tile = *it.value();
            // Decoded one per round, so the full pictures made from snapshots are not all in
            // memory together.
            const QImage picture = tile.snapshot.isEmpty() ? tile.image
                                                           : BestShotItemModel::DecodeBestShot(
                                                                 tile.snapshot, tile.reportedWidth, tile.reportedHeight);
            picture.save(it.key());
            CLOG_DEBUG(Corvane::LogTag::None, "BestShotViewModel::exportImage() [{}]", it.key().toStdString());
        }
    });
}
