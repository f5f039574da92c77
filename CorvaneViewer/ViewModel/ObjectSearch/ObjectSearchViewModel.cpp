/*
 * Runs an object search across devices and distributes its outcome. searchRequest groups the
 * channels by device and sends one request for each; the replies come back through onPiece, which
 * collects results until no device is outstanding, and complete or cancel then passes them on
 * through showResults. The search number, the cancel flag and the two device sets decide together
 * whether a piece still counts and when the search is over. Filter changes and bookmark events
 * take separate paths to the same child view models.
 */
#include "ObjectSearchViewModel.h"

#include "Log.h"

#include <Events/DeviceAddBookmarksEvent.h>
#include <Events/DeviceRemoveBookmarksEvent.h>
#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/Bookmark.h>
#include <Records/Device.h>
#include <Records/DeviceChannel.h>
#include <Requests/DeviceSearchRequests.h>

#include <QMap>
#include <QString>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

using Corvane::Device::AiClassType;
using Corvane::Device::DeviceMetaAttributeSearchRequest;
using Corvane::Device::DeviceMetaAttributeSearchResponse;
using Corvane::Device::DeviceRequestBase;
using Corvane::Device::MetaAttribute;
using Corvane::Device::MetaFilter;

namespace {

// A device announces its own total: summed as it comes, the count stops at
// the largest the progress text can show instead of wrapping negative.
int AddCounts(int shown, qint64 more)
{
    // The sum is formed in 64 bits so that it cannot wrap as an int would: 2147483000 shown plus
    // 1000 more is 2147484000, above the int maximum of 2147483647, so the maximum is returned. A
    // negative addition counts as 0.
    const qint64 sum = qint64(shown) + std::max<qint64>(0, more);
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(sum);
}

} // namespace

ObjectSearchViewModel::ObjectSearchViewModel(QObject* parent)
    : ObjectSearchViewModel(QCoreServiceManager::Instance(), parent)
{
}

// A null bridge is accepted by this class: no event connection is made, and searchRequest then
// ends at once with popupNoResult.
ObjectSearchViewModel::ObjectSearchViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bestShotViewModel(bridge)
    , m_flagViewModel(bridge)
    , m_objectSearchFilterViewModel(nullptr)
    , m_gridListViewModel(bridge)
    , m_bridge(bridge)
{
    connect(&m_objectSearchFilterViewModel, &ObjectSearchFilterViewModel::searchRequest, this,
            &ObjectSearchViewModel::searchRequest);
    connect(&m_objectSearchFilterViewModel, &ObjectSearchFilterViewModel::filterChanged, this,
            &ObjectSearchViewModel::applyFilter);
    // In this order, all direct: the pop-up's Apply has reached every view
    // and the pane when it returns.
    connect(&m_bestshotFilterTooltipModel, &BestshotFilterTooltipModel::filterChanged, &m_bestShotViewModel,
            [this](MetaFilter& filter) { m_bestShotViewModel.applyFilter(filter); });
    connect(&m_bestshotFilterTooltipModel, &BestshotFilterTooltipModel::filterChanged, &m_flagViewModel,
            [this](MetaFilter& filter) { m_flagViewModel.applyFilter(filter); });
    connect(&m_bestshotFilterTooltipModel, &BestshotFilterTooltipModel::filterChanged, &m_gridListViewModel,
            [this](MetaFilter& filter) { m_gridListViewModel.applyFilter(filter); });
    // The pane takes over the applied ticks without emitting filterChanged, so this connection
    // does not start a second round through applyFilter.
    connect(&m_bestshotFilterTooltipModel, &BestshotFilterTooltipModel::filterChanged,
            &m_objectSearchFilterViewModel, &ObjectSearchFilterViewModel::updateFilterChecked);
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &ObjectSearchViewModel::onCoreServiceEventTriggered);
}

ObjectSearchViewModel::~ObjectSearchViewModel() = default;

void ObjectSearchViewModel::setReceivedMetaCount(int receivedMetaCount)
{
    m_receivedMetaCount = receivedMetaCount;
    emit receivedMetaCountChangedEvent(receivedMetaCount);
}

void ObjectSearchViewModel::setTotalMetaCount(int totalMetaCount)
{
    m_totalMetaCount = totalMetaCount;
    emit totalMetaCountChangedEvent(totalMetaCount);
}

// Built afresh from the pane at each call, so no filter is stored here that could fall behind the
// ticks. The plate text goes in as UTF-8 bytes.
MetaFilter ObjectSearchViewModel::paneFilter() const
{
    MetaFilter filter = m_objectSearchFilterViewModel.checkedOptionsFilter();
    filter.ocrLicensePlateText = m_objectSearchFilterViewModel.ocrLicensePlateText().toUtf8().toStdString();
    return filter;
}

void ObjectSearchViewModel::forgetSearch()
{
    // Replies carry the number their search had when it was sent, so from this step on onPiece
    // rejects those still under way.
    ++m_search;
    m_results.clear();
    setReceivedMetaCount(0);
    setTotalMetaCount(0);
    // The flag has to be lowered again after a cancel, or onPiece would discard the pieces of the
    // next search as well.
    m_cancelled = false;
    m_outstandingResponses = 0;
    m_countedDevices.clear();
    m_waitingDevices.clear();
}

void ObjectSearchViewModel::searchRequest(QDateTime from, QDateTime to, QStringList channels, int classType,
                                          bool allDevice)
{
    CLOG_DEBUG(Corvane::LogTag::None, "ObjectSearchFilterViewModel::searchRequest() allDevice {} channels {}",
               allDevice, channels.join(QStringLiteral(", ")).toStdString());
    m_bestShotViewModel.clearAll();
    m_flagViewModel.clearAll();
    emit openLoading();
    emit refreshWidth();
    // The table indexes the list being emptied: it forgets its rows too.
    m_gridListViewModel.clearData();
    forgetSearch();

    QMap<QString, QStringList> channelsByDevice;
    // A channel qualifies with one of the four search abilities, whichever class is searched. A
    // device without such a channel gets no entry and so no request, and a missing device cache
    // leaves the map empty, which ends in popupNoResult below.
    if (allDevice) {
        QPointer<QCoreServiceDatabase> cache = m_bridge ? m_bridge->DB() : nullptr;
        if (cache) {
            for (const auto& [deviceId, device] : cache->GetDevices()) {
                for (const auto& [channelId, channel] : device.channels) {
                    if (channel.supportPersonSearch || channel.supportFaceSearch || channel.supportVehicleSearch ||
                        channel.supportOcrSearch)
                        channelsByDevice[QString::fromStdString(deviceId)] << QString::fromStdString(channelId);
                }
            }
        }
    } else {
        for (const QString& key : channels) {
            // A key is a device id and a channel id joined by one underscore: "dev1_3" adds
            // channel 3 to device dev1. A key that does not split into exactly two parts is
            // skipped.
            const QStringList parts = key.split(QLatin1Char('_'));
            if (parts.size() == 2)
                channelsByDevice[parts[0]] << parts[1];
        }
    }
    // The range test depends on Person being the lowest and Ocr the highest value of the enum. A
    // number outside that range is searched as Person.
    const int searchedClass =
        classType >= static_cast<int>(AiClassType::Person) && classType <= static_cast<int>(AiClassType::Ocr)
            ? classType
            : static_cast<int>(AiClassType::Person);
    const qint64 fromDate = from.toUTC().toMSecsSinceEpoch();
    const qint64 toDate = to.toUTC().toMSecsSinceEpoch();

    // The full count is set before the first request leaves. m_waitingDevices grows by one device
    // per loop turn, so an empty set alone would not prove that all devices have answered.
    m_outstandingResponses = channelsByDevice.size();
    // With no request sent there is no reply that could close the loading display later, so it is
    // closed here.
    if (channelsByDevice.isEmpty() || !m_bridge) {
        m_outstandingResponses = 0;
        emit closeLoading();
        emit popupNoResult();
        return;
    }
    // Each reply captures this copy by value. Reading m_search in the reply instead would compare
    // the member with itself and let old pieces through.
    const std::uint64_t search = m_search;
    for (auto it = channelsByDevice.constBegin(); it != channelsByDevice.constEnd(); ++it) {
        auto request = std::make_shared<DeviceMetaAttributeSearchRequest>();
        request->deviceID = it.key().toStdString();
        for (const QString& channel : it.value())
            request->channelIDList.push_back(channel.toStdString());
        request->fromDate = fromDate;
        request->toDate = toDate;
        request->classType = searchedClass;
        // Entered before the request is sent, because finishDevice lowers the outstanding count
        // just for a device it finds in this set.
        m_waitingDevices.insert(request->deviceID);
        CLOG_DEBUG(Corvane::LogTag::None,
                   "ObjectSearchViewModel::search() classType {} deviceID {} fromDate {} toDate {} channelIDList ({})",
                   classType, request->deviceID, fromDate, toDate, it.value().join(QStringLiteral(", ")).toStdString());
        // A missing answer is passed on as a null response, which onPiece treats as a failed
        // device, so the search can still come to its end.
        auto reply = [this, search, deviceId = request->deviceID](const QCoreServiceReplyPtr& answer) {
            onPiece(search, deviceId, answer ? answer->As<DeviceMetaAttributeSearchResponse>() : nullptr);
        };
        // Both service calls take the same request and response types, so the plate search shares
        // the request and the reply handling with the other classes.
        if (searchedClass == static_cast<int>(AiClassType::Ocr))
            m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceOcrSearch, this, request, reply);
        else
            m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceMetaAttributeSearch, this, request,
                                           reply);
    }
}

// Handles one piece of one device's answer. A device may send several pieces while isContinue is
// set; a failure, an empty piece or a piece without isContinue ends its part. Failure of one
// device does not discard what the others delivered.
void ObjectSearchViewModel::onPiece(std::uint64_t search, const std::string& deviceId,
                                    const std::shared_ptr<DeviceMetaAttributeSearchResponse>& response)
{
    if (search != m_search) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - a piece of an earlier search is dropped: {}",
                   deviceId);
        return;
    }
    // Returning here also keeps complete() from running for a cancelled search, whose results
    // cancel() has already shown.
    if (m_cancelled) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - CANCELED : {} -- this response will be discarded.",
                   m_cancelled.load());
        return;
    }
    if (!response || response->isFailed()) {
        CLOG_INFO(Corvane::LogTag::None, "DeviceMetaAttributeSearch, isFailed={}", true);
        finishDevice(deviceId);
    } else if (response->results.empty()) {
        CLOG_INFO(Corvane::LogTag::None, "DeviceMetaAttributeSearch, results is empty");
        finishDevice(deviceId);
    } else {
        // If a device announces 120 results and sends two pieces of 50, the received count goes
        // from 0 to 50 to 100, while the total is raised by 120 once, with the first piece.
        setReceivedMetaCount(AddCounts(m_receivedMetaCount, static_cast<qint64>(response->results.size())));
        // Each device's announced total counts once, from its first piece
        // with results; the reply's own device id is the request's.
        if (m_countedDevices.insert(deviceId).second)
            setTotalMetaCount(AddCounts(m_totalMetaCount, response->totalCount));
        m_results.insert(m_results.end(), response->results.begin(), response->results.end());
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - result {} at {}", response->results.size(),
                   QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString());
        if (!response->isContinue) {
            finishDevice(deviceId);
            CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - response remains {}",
                       m_outstandingResponses.load());
        }
    }
    // Reached after each accepted piece, so the device that finishes last triggers the completion,
    // whatever the order of the answers.
    if (m_outstandingResponses == 0 && m_waitingDevices.empty())
        complete();
}

void ObjectSearchViewModel::finishDevice(const std::string& deviceId)
{
    // A device that answers after its last piece is not counted twice.
    if (m_waitingDevices.erase(deviceId) != 0)
        --m_outstandingResponses;
}

// The loading display is closed before the outcome is known to be empty or not, so both the
// no-result message and the results appear without it.
void ObjectSearchViewModel::complete()
{
    emit closeLoading();
    CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - total metadata {}", m_results.size());
    if (m_results.empty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "DeviceMetaAttributeSearch - count == 0 return");
        emit popupNoResult();
        return;
    }
    showResults();
}

// Sorting comes first because the pane and the table are given the address of m_results and the
// tiles are filled from its current order. Changing the order afterwards would move results under
// the table's rows.
void ObjectSearchViewModel::showResults()
{
    // The sort is stable, so results with equal times keep the order in which they arrived. Times
    // 10, 30, 20 become 30, 20, 10.
    std::stable_sort(m_results.begin(), m_results.end(),
                     [](const MetaAttribute& a, const MetaAttribute& b) { return a.deviceTime > b.deviceTime; });
    m_objectSearchFilterViewModel.setVisibleObjectOptionButtonsByResult(&m_results);
    m_bestShotViewModel.setData(m_results);
    m_gridListViewModel.setData(&m_results);
}

// Stops the search and shows what has arrived so far. The flag is raised first so that later
// pieces do not change the list being shown; with nothing received, just the loading display is
// closed.
void ObjectSearchViewModel::cancel()
{
    m_cancelled = true;
    emit closeLoading();
    // Every device that delivered results, and every device still
    // searching: one left running would keep polling and hold its
    // recorder's search slot.
    std::set<std::string> devices = m_countedDevices;
    // The set merges both groups, so a device that delivered results and is still searching is
    // asked to stop once.
    devices.insert(m_waitingDevices.begin(), m_waitingDevices.end());
    if (m_bridge) {
        for (const std::string& deviceId : devices) {
            auto request = std::make_shared<DeviceRequestBase>();
            request->deviceID = deviceId;
            // The reply is used for logging alone. The page goes on without waiting for the
            // devices to confirm.
            m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceAiSearchCancel, this, request,
                                           [](const QCoreServiceReplyPtr& reply) {
                                               std::shared_ptr<Corvane::ResponseBase> response =
                                                   reply ? reply->response : nullptr;
                                               if (!response || response->isFailed())
                                                   CLOG_INFO(Corvane::LogTag::None,
                                                             "DeviceAiSearchCancel, isFailed={}", true);
                                               CLOG_DEBUG(Corvane::LogTag::None, "DeviceAiSearchCancel() sucess");
                                           });
        }
    }
    if (!m_results.empty()) {
        CLOG_DEBUG(Corvane::LogTag::None, "ObjectSearchViewModel::cancel() loadBestShot {}", m_results.size());
        showResults();
    }
}

// Returns the page to its state without a search. Pieces still under way are dropped by their
// number, as forgetSearch raises it.
void ObjectSearchViewModel::clear()
{
    m_bestShotViewModel.clearAll();
    m_flagViewModel.clearAll();
    emit refreshWidth();
    forgetSearch();
    m_gridListViewModel.clearData();
    // The pane's options belong to the results just forgotten.
    m_objectSearchFilterViewModel.clearAllObjectOptionButtons();
    m_objectSearchFilterViewModel.setIsObjectOptionFlickableVisible(false);
}

// Runs on each filterChanged of the pane, and gives the same filter to both tile views and the
// table so that they agree on what is shown.
void ObjectSearchViewModel::applyFilter()
{
    CLOG_DEBUG(Corvane::LogTag::None, "ObjectSearchViewModel::applyFilter()");
    MetaFilter filter = paneFilter();
    m_flagViewModel.applyFilter(filter);
    m_bestShotViewModel.applyFilter(filter);
    m_gridListViewModel.applyFilter(filter);
}

// Carries the pane's ticks into the pop-up, the opposite direction to the updateFilterChecked
// connection made in the constructor.
void ObjectSearchViewModel::updateBestshotTooltipChecked()
{
    CLOG_DEBUG(Corvane::LogTag::None, "ObjectSearchViewModel::updateBestshotTooltipChecked()");
    MetaFilter filter = paneFilter();
    m_bestshotFilterTooltipModel.setFilterChecked(filter);
}

// Keeps the bookmark marks in step with the devices. The type id picks the event class to cast to,
// 11 for added and 13 for removed bookmarks; other ids are ignored, and the checked cast ends the
// call if the data is of another class.
void ObjectSearchViewModel::onCoreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    const int type = event->eventData->EventTypeId();
    if (type == 11) {
        const auto* added = dynamic_cast<const Corvane::Device::DeviceAddBookmarksEvent*>(event->eventData.get());
        if (!added)
            return;
        for (const Corvane::Core::Bookmark& bookmark : added->bookmarks) {
            // A bookmark of no result (a plain time bookmark) names no row:
            // the ones after it in the same event still do.
            if (bookmark.eventLogID.empty())
                continue;
            // The table and both tile lists are told separately, since each keeps its own rows.
            m_gridListViewModel.updateBookmark(bookmark.eventLogID, bookmark.bookmarkID);
            m_bestShotViewModel.bestShotListModel()->setBookmark(bookmark.eventLogID, bookmark.bookmarkID);
            m_flagViewModel.bestShotListModel()->setBookmark(bookmark.eventLogID, bookmark.bookmarkID);
            emit bookmarkAdded(QString::fromStdString(bookmark.eventLogID), QString::fromStdString(bookmark.bookmarkID));
        }
    } else if (type == 13) {
        const auto* removed = dynamic_cast<const Corvane::Device::DeviceRemoveBookmarksEvent*>(event->eventData.get());
        if (!removed)
            return;
        // A removal names the bookmark and not the result, so the lists are searched by bookmark
        // id and bookmarkRemoved carries no event log id.
        for (const std::string& bookmarkId : removed->bookmarkIds) {
            m_gridListViewModel.removeBookmark(bookmarkId);
            m_bestShotViewModel.bestShotListModel()->removeBookmark(bookmarkId);
            m_flagViewModel.bestShotListModel()->removeBookmark(bookmarkId);
            emit bookmarkRemoved(QString::fromStdString(bookmarkId));
        }
    }
}
