#include "TextSearchViewModel.h"

#include "Log.h"
#include "PosMetaManager.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/DeviceSearchRequests.h>

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

using Corvane::Device::DeviceTextPosConfResponse;
using Corvane::Device::DeviceTextSearchResultResponse;
using Corvane::Device::TextSearchItem;
using Corvane::Device::TextSearchResult;

QString EncodingOf(const std::vector<TextSearchItem>& tills)
{
    for (const auto& till : tills)
        if (till.enable)
            return QString::fromStdString(till.encodingType);
    return {};
}

} // namespace

TextSearchViewModel::TextSearchViewModel(QObject* parent)
    : TextSearchViewModel(QCoreServiceManager::Instance(), parent)
{
}

TextSearchViewModel::TextSearchViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_bridge(bridge)
    , m_textItemViewModel(bridge)
{
    CLOG_DEBUG(Corvane::LogTag::None, "TextSearchViewModel::TextSearchViewModel");
}

TextSearchViewModel::~TextSearchViewModel() = default;

int TextSearchViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_textItems.size());
}

int TextSearchViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QHash<int, QByteArray> TextSearchViewModel::RoleNameTable()
{
    return {{Qt::DisplayRole, "displayRole"},
            {HoveredRole, "hoveredRole"},
            {DateTimeIdRole, "dateTimeIdRole"},
            {DeviceNameIdRole, "deviceNameIdRole"},
            {PosNameIdRole, "posNameIdRole"},
            {ChannelIdRole, "channelIdRole"},
            {ChannelIdsRole, "channelIdsRole"},
            {TextDataIdRole, "textDataIdRole"},
            {BookmarkIdRole, "bookmarkIdRole"},
            {IsDeletedChannelRole, "isDeletedChannelRole"},
            {ChannelTextRole, "channelTextRole"}};
}

QHash<int, QByteArray> TextSearchViewModel::roleNames() const
{
    return RoleNameTable();
}

QVariant TextSearchViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const auto& item = m_textItems[static_cast<std::size_t>(index.row())];
    switch (role) {
    case HoveredRole:
        return index.row() == m_hoveredRow;
    case DateTimeIdRole:
        return TextItemViewModel::DateTimeText(TextItemViewModel::PlaySeconds(item.playTime));
    case DeviceNameIdRole: {
        const QString name = deviceName(item.deviceID);
        return name.isNull() ? QVariant() : QVariant(name);
    }
    case PosNameIdRole:
        return ReceiptPosName(posConfList(item.deviceID), item.posDeviceID, item.channelIDList);
    case ChannelIdRole:
        return QString::fromStdString(item.channelIDList);
    case ChannelTextRole:
        return OneBasedChannels(item.channelIDList);
    case ChannelIdsRole:
        return QString::number(ChannelCount(item.channelIDList));
    case TextDataIdRole:
        return Corvane::Media::PosMetaManager::DecodeTillText(QByteArray::fromStdString(item.textData),
                                                              EncodingOf(posConfList(item.deviceID)));
    default:
        return {};
    }
}

QString TextSearchViewModel::deviceName(const std::string& deviceId) const
{
    const auto db = m_bridge ? m_bridge->DB() : nullptr;
    Corvane::Core::Device device;
    if (!db || !db->FindDevice(deviceId, device))
        return QString();
    return QString::fromStdString(device.name);
}

std::vector<TextSearchItem> TextSearchViewModel::posConfList(const std::string& deviceId) const
{
    const auto found = m_posConfLists.find(deviceId);
    return found == m_posConfLists.end() ? std::vector<TextSearchItem>() : found->second;
}

QString TextSearchViewModel::PosName(const std::vector<TextSearchItem>& tills, const std::string& channelIDList)
{
    for (const auto& till : tills)
        if (till.enable && channelIDList.find(till.posID) != std::string::npos)
            return QString::fromStdString(till.deviceName);
    return QString(QLatin1String(""));
}

QString TextSearchViewModel::ReceiptPosName(const std::vector<TextSearchItem>& tills, int posDeviceID,
                                           const std::string& channelIDList)
{
    for (const auto& till : tills) {
        bool isNumber = false;
        const int number = QString::fromStdString(till.posID).toInt(&isNumber);
        if (posDeviceID >= 0 && isNumber && number == posDeviceID)
            return till.enable ? QString::fromStdString(till.deviceName) : QString(QLatin1String(""));
    }
    return PosName(tills, channelIDList);
}

QString TextSearchViewModel::OneBasedChannels(const std::string& channelIDList)
{
    QStringList out;
    const QStringList entries = QString::fromStdString(channelIDList).split(QLatin1Char(','));
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qlonglong number = entry.trimmed().toLongLong(&isNumber);
        out << (isNumber && number >= 0 ? QString::number(number + 1) : entry);
    }
    return channelIDList.empty() ? QString(QLatin1String("")) : out.join(QLatin1Char(','));
}

int TextSearchViewModel::ChannelCount(const std::string& channelIDList)
{
    if (channelIDList.empty())
        return 0;
    int count = static_cast<int>(std::count(channelIDList.begin(), channelIDList.end(), ',')) + 1;
    if (channelIDList.back() == ',')
        --count;
    return count;
}

void TextSearchViewModel::initialize()
{
    const auto db = m_bridge ? m_bridge->DB() : nullptr;
    if (!db || !m_devices.empty())
        return;
    m_devices = db->GetDevices();
    for (const auto& entry : m_devices)
        searchPosConf(entry.first);
}

void TextSearchViewModel::searchPosConf(const std::string& deviceId)
{
    auto request = std::make_shared<Corvane::Device::DeviceTextPosConfRequest>();
    request->deviceID = deviceId;
    m_bridge->RequestToCoreService(
        &Corvane::Core::ICoreService::DeviceTextPosConf, this, request,
        [this, deviceId](const QCoreServiceReplyPtr& reply) {
            const auto response = reply ? reply->As<DeviceTextPosConfResponse>() : nullptr;
            if (!response)
                return;
            if (response->errorCode != Corvane::ErrorCode::Success) {
                CLOG_INFO(Corvane::LogTag::None, "TextSearchViewModel::searchPosConf, isFailed={}", true);
                return;
            }
            CLOG_INFO(Corvane::LogTag::None, "TextSearchViewModel::searchPosConf, isSuccess={}", true);
            m_posConfLists[deviceId] = response->posConfList;
            if (auto* manager = Corvane::Media::PosMetaManager::instance())
                manager->setPosConfList(response->posConfList);
            if (!m_textItems.empty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        });
}

bool TextSearchViewModel::search(bool allDevice, QStringList channels, QString keyword, QDateTime from, QDateTime to,
                                 bool isWholeWord, bool isCaseSensitive)
{
    if (m_devices.empty()) {
        m_totalCount = 0;
        emit totalCountChanged();
        return false;
    }
    // A search started over a running one takes its place.
    ++m_searchNumber;
    m_queues.clear();
    m_pending.clear();
    emit searchStarted();

    m_template = std::make_shared<Corvane::Device::DeviceTextSearchRequest>();
    m_template->mode = "Start";
    m_template->metadataType = "POS";
    m_template->overlappedID = "-1";
    m_template->keyword = keyword.toStdString();
    m_template->fromDate = from.toUTC().toMSecsSinceEpoch();
    m_template->toDate = to.toUTC().toMSecsSinceEpoch();
    m_template->isWholeWord = isWholeWord;
    m_template->isCaseSensitive = isCaseSensitive;

    if (allDevice) {
        CLOG_INFO(Corvane::LogTag::None, "=====> all Device Select");
        for (const auto& entry : m_devices)
            for (const auto& till : posConfList(entry.first)) {
                bool isNumber = false;
                const int number = QString::fromStdString(till.posID).toInt(&isNumber);
                if (!till.enable || !isNumber)
                    continue; // a till id that is not a number names no till
                m_queues[entry.first].push_back({entry.first, std::to_string(static_cast<long long>(number) + 1)});
            }
    } else {
        for (const QString& channel : channels) {
            const QStringList parts = channel.split(QLatin1Char('_'));
            if (parts.size() < 2)
                continue; // not "<device>_<channel>"
            const std::string deviceId = parts[0].toStdString();
            m_queues[deviceId].push_back({deviceId, parts[1].toStdString()});
        }
    }
    beginResetModel();
    m_textItems.clear();
    m_hoveredRow = -1;
    endResetModel();
    m_totalCount = 0;
    if (m_queues.empty()) {
        finish(); // nothing to ask: the search ends at once
        return true;
    }
    for (const auto& entry : m_queues)
        m_pending.insert(entry.first);
    emit searchingChanged();
    const auto devices = m_pending;
    for (const auto& deviceId : devices)
        sendNext(deviceId);
    return true;
}

void TextSearchViewModel::sendNext(const std::string& deviceId)
{
    auto& queue = m_queues[deviceId];
    if (queue.empty()) {
        m_pending.erase(deviceId);
        if (m_pending.empty())
            finish();
        return;
    }
    const PendingSearch next = queue.front();
    queue.pop_front();
    auto request = std::make_shared<Corvane::Device::DeviceTextSearchRequest>(*m_template);
    request->deviceID = next.deviceId;
    request->deviceIDList = next.index;
    const int searchNumber = m_searchNumber;
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceTextSearch, this, request,
                                   [this, searchNumber, deviceId](const QCoreServiceReplyPtr& reply) {
                                       onSearchReply(searchNumber, deviceId,
                                                     reply ? reply->As<DeviceTextSearchResultResponse>() : nullptr);
                                   });
}

void TextSearchViewModel::onSearchReply(int searchNumber, const std::string& deviceId,
                                        const std::shared_ptr<DeviceTextSearchResultResponse>& response)
{
    if (searchNumber != m_searchNumber || m_pending.count(deviceId) == 0)
        return; // an ended or replaced search
    if (!response || response->errorCode != Corvane::ErrorCode::Success) {
        CLOG_INFO(Corvane::LogTag::None, "TextSearchViewModel::search, isFailed={}", true);
    } else {
        CLOG_INFO(Corvane::LogTag::None, "TextSearchViewModel::search, isSuccess={}", true);
        if (!response->results.empty()) {
            // Every device's receipts of this search are kept, newest first
            // (a device answers in its own order, devices one after the
            // other); receipts of the same second keep their answer order.
            auto incoming = response->results;
            const auto newer = [](const TextSearchResult& left, const TextSearchResult& right) {
                return TextItemViewModel::PlaySeconds(left.playTime) > TextItemViewModel::PlaySeconds(right.playTime);
            };
            std::stable_sort(incoming.begin(), incoming.end(), newer);
            for (auto& receipt : incoming) {
                const auto at = std::upper_bound(m_textItems.begin(), m_textItems.end(), receipt, newer);
                const int row = static_cast<int>(at - m_textItems.begin());
                beginInsertRows(QModelIndex(), row, row);
                m_textItems.insert(m_textItems.begin() + row, std::move(receipt));
                endInsertRows();
            }
            m_totalCount += response->totalResultsFound;
            emit totalCountChanged();
            m_textItemViewModel.setTextItems(m_textItems);
        }
    }
    sendNext(deviceId);
}

void TextSearchViewModel::cancelSearch()
{
    if (m_pending.empty())
        return;
    for (const std::string& deviceId : m_pending) {
        auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
        request->deviceID = deviceId;
        m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceSmartSearchCancel, this, request);
    }
    ++m_searchNumber;
    m_queues.clear();
    m_pending.clear();
    finish();
}

void TextSearchViewModel::finish()
{
    m_queues.clear();
    m_pending.clear();
    emit totalCountChanged();
    emit searchingChanged();
    m_textItemViewModel.setTextItems(m_textItems);
    emit searchFinished();
}

void TextSearchViewModel::setHoveredRow(int rowNum, bool hovered)
{
    const QVector<int> roles{HoveredRole};
    if (hovered) {
        const int previous = m_hoveredRow;
        m_hoveredRow = rowNum;
        const int low = previous < 0 ? rowNum : std::min(previous, rowNum);
        const int high = std::max(previous, rowNum);
        if (low >= 0 && high < rowCount())
            emit dataChanged(index(low, 0), index(high, 5), roles);
        return;
    }
    if (rowNum != m_hoveredRow)
        return;
    m_hoveredRow = -1;
    if (rowNum >= 0 && rowNum < rowCount())
        emit dataChanged(index(rowNum, 0), index(rowNum, 5), roles);
}

void TextSearchViewModel::sort(int column, Qt::SortOrder order)
{
    // The rows stay in the devices' order; only the header's mark follows.
    m_sortColumn = column;
    m_sortOrder = order;
}

qlonglong TextSearchViewModel::getServiceTime(QString deviceTime) const
{
    for (const auto& item : m_textItems) {
        const qlonglong seconds = TextItemViewModel::PlaySeconds(item.playTime);
        if (TextItemViewModel::DateTimeText(seconds) == deviceTime)
            return seconds;
    }
    return 0;
}
