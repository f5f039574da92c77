#include "SmartSearchViewModel.h"

#include "Log.h"

#include <Interfaces/ICoreService.h>
#include <Locale/QLocaleManager.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/DeviceChannel.h>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentFilter>

#include <algorithm>
#include <set>

using Corvane::Device::DeviceSmartSearchResponse;
using Corvane::Device::SmartSearchResult;

SmartSearchViewModel::SmartSearchViewModel(QObject* parent)
    : SmartSearchViewModel(QCoreServiceManager::Instance(), parent)
{
}

SmartSearchViewModel::SmartSearchViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_bridge(bridge)
{
}

SmartSearchViewModel::~SmartSearchViewModel() = default;

QString SmartSearchViewModel::TypeName(int resultType)
{
    switch (resultType) {
    case 0:
        return QStringLiteral("MotionDetection");
    case 1:
        return QStringLiteral("Entering");
    case 2:
        return QStringLiteral("Exiting");
    case 3:
        return QStringLiteral("Passing");
    default:
        return QStringLiteral("Unknown");
    }
}

QString SmartSearchViewModel::Key(const QString& deviceId, const QString& channelId, int overlappedId)
{
    return deviceId + QLatin1Char('_') + channelId + QLatin1Char('_') + QString::number(overlappedId);
}

int SmartSearchViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_index.size();
}

int SmartSearchViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QHash<int, QByteArray> SmartSearchViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "displayRole"},
            {HoveredRole, "hoveredRole"},
            {EventImageRole, "EventImageRole"},
            {DeviceTimeRole, "deviceTimeRole"}};
}

const SmartSearchResult* SmartSearchViewModel::storedResult(int row) const
{
    const auto found = m_results.constFind(m_selectedChannelKey);
    if (found == m_results.constEnd() || row < 0 || row >= static_cast<int>(found->size()))
        return nullptr;
    return &(*found)[static_cast<std::size_t>(row)];
}

QVariant SmartSearchViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_index.size() || index.column() < 0
        || index.column() >= ColumnCount)
        return {};
    const int i = m_index[index.row()];
    switch (role) {
    case Qt::DisplayRole: {
        if (i < 0 || i >= m_data.size())
            return {};
        const QVariant& cell = m_data[i][index.column()];
        return cell.isNull() ? QVariant() : cell;
    }
    case HoveredRole:
        return index.row() == m_hoveredRow;
    case EventImageRole: {
        const SmartSearchResult* result = storedResult(i);
        return result ? TypeName(result->eventType) : QString();
    }
    case DeviceTimeRole: {
        const SmartSearchResult* result = storedResult(i);
        return result ? static_cast<qlonglong>(result->eventTime) : qlonglong(0);
    }
    default:
        return {};
    }
}

void SmartSearchViewModel::clearRequest()
{
    m_areas.clear();
    m_lines.clear();
}

void SmartSearchViewModel::setSearchParam(qlonglong fromDate, qlonglong toDate, int overlappedID, QString channelId)
{
    m_fromDate = fromDate;
    m_toDate = toDate;
    m_overlappedId = overlappedID;
    m_channelId = channelId;
}

void SmartSearchViewModel::addLine(int eventType, QList<float> coordinates)
{
    Corvane::Device::SmartSearchLine line;
    line.index = static_cast<int>(m_lines.size()) + 1;
    line.eventType = eventType;
    line.coordinates.assign(coordinates.begin(), coordinates.end());
    m_lines.push_back(std::move(line));
}

void SmartSearchViewModel::addArea(int areaType, QList<float> coordinates, QList<int> eventTypes, QList<int> aiTypes)
{
    Corvane::Device::SmartSearchArea area;
    area.index = static_cast<int>(m_areas.size()) + 1;
    area.eventTypes.assign(eventTypes.begin(), eventTypes.end());
    area.aiTypes.assign(aiTypes.begin(), aiTypes.end());
    area.areaType = areaType;
    area.coordinates.assign(coordinates.begin(), coordinates.end());
    m_areas.push_back(std::move(area));
}

bool SmartSearchViewModel::searchRequest()
{
    if (!m_bridge || !m_bridge->DB())
        return false;
    const QStringList parts = m_channelId.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return false;
    Corvane::Core::DeviceChannel channel;
    if (!m_bridge->DB()->FindChannel(parts[0], parts[1], channel))
        return false;

    auto request = std::make_shared<Corvane::Device::DeviceSmartSearchRequest>();
    request->deviceID = parts[0].toStdString();
    request->channelId = parts[1].toStdString();
    request->fromDate = m_fromDate;
    request->toDate = m_toDate;
    request->overlappedId = m_overlappedId;
    request->areas = m_areas;
    request->lines = m_lines;

    const QString key = Key(parts[0], parts[1], m_overlappedId);
    m_results.remove(key);
    const int requestNumber = ++m_requestNumber;
    m_outstanding[requestNumber] = Outstanding{key, request->deviceID};
    CLOG_INFO(Corvane::LogTag::None, "SmartSearchViewModel::searchRequest() key={} lines={} areas={}",
              key.toStdString(), m_lines.size(), m_areas.size());
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceSmartSearch, this, request,
                                   [this, requestNumber](const QCoreServiceReplyPtr& reply) {
                                       onReply(requestNumber, reply ? reply->As<DeviceSmartSearchResponse>() : nullptr);
                                   });
    if (m_outstanding.size() == 1)
        emit searchingChanged();
    return true;
}

void SmartSearchViewModel::onReply(int requestNumber, const std::shared_ptr<DeviceSmartSearchResponse>& response)
{
    const auto found = m_outstanding.find(requestNumber);
    if (found == m_outstanding.end())
        return; // given up: the page ended this search already
    const QString key = found->second.key;
    m_outstanding.erase(found);
    if (m_outstanding.empty())
        emit searchingChanged();

    const bool success = response && response->errorCode == Corvane::ErrorCode::Success;
    if (success) {
        m_results[key] = response->results;
    } else {
        CLOG_WARN(Corvane::LogTag::None, "SmartSearchViewModel::searchRequest() key={} failed, errorCode={}",
                  key.toStdString(), response ? static_cast<int>(response->errorCode) : -1);
        m_results[key] = {};
    }
    selectChannel(key);
    emit smartSearchFinished();
    if (!success)
        emit smartSearchNoData(false);
    else if (response->results.empty())
        emit smartSearchNoData(true);
}

void SmartSearchViewModel::cancelSearch()
{
    if (m_outstanding.empty())
        return;
    std::set<std::string> devices;
    for (const auto& entry : m_outstanding)
        devices.insert(entry.second.deviceId);
    m_outstanding.clear();
    CLOG_INFO(Corvane::LogTag::None, "SmartSearchViewModel::cancelSearch() {} device(s)", devices.size());
    if (m_bridge) {
        for (const std::string& deviceId : devices) {
            auto request = std::make_shared<Corvane::Device::DeviceRequestBase>();
            request->deviceID = deviceId;
            m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::DeviceSmartSearchCancel, this, request);
        }
    }
    emit searchingChanged();
}

void SmartSearchViewModel::selectChannel(QString channelKey)
{
    m_selectedChannelKey = channelKey;
    reloadTableData();
}

void SmartSearchViewModel::reloadTableData()
{
    m_data.clear();
    m_index.clear();
    m_typeSet.clear();
    m_filterTypes.clear();
    m_hoveredRow = -1;
    const auto found = m_results.constFind(m_selectedChannelKey);
    if (found != m_results.constEnd()) {
        int row = 0;
        for (const SmartSearchResult& result : *found) {
            const QString name = TypeName(result.eventType);
            QString shown = QCoreApplication::translate("CorvaneLinguist", name.toUtf8().constData());
            if (shown.isEmpty())
                shown = name;
            m_data.append({Corvane::QLocaleManager::getInstance()->getDateTimeFromMsec(result.eventTime), shown});
            m_index.append(row++);
            if (result.eventType >= 0 && result.eventType <= 3)
                m_typeSet.insert(name);
        }
    }
    sort(0, Qt::AscendingOrder);
    CLOG_DEBUG(Corvane::LogTag::None, "SmartSearchViewModel::reloadTableData() results={} rows={}",
               found != m_results.constEnd() ? found->size() : 0, m_index.size());
    emit totalCountChanged();
    emit resultUpdated(m_typeSet);
}

QString SmartSearchViewModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_data.size() || column < 0 || column >= ColumnCount)
        return {};
    return m_data[row][column].toString();
}

void SmartSearchViewModel::sort(int column, Qt::SortOrder order)
{
    m_sortedIndex.resize(m_data.size());
    for (int i = 0; i < m_sortedIndex.size(); ++i)
        m_sortedIndex[i] = i;
    std::sort(m_sortedIndex.begin(), m_sortedIndex.end(), [this, column, order](int a, int b) {
        const int compared = QString::compare(cellText(a, column), cellText(b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    refilter();
}

void SmartSearchViewModel::filter(QStringList types)
{
    m_filterTypes = types;
    refilter();
}

void SmartSearchViewModel::refilter()
{
    beginResetModel();
    m_hoveredRow = -1;
    if (m_filterTypes.isEmpty()) {
        m_index = m_sortedIndex;
    } else {
        m_index = QtConcurrent::blockingFiltered(m_sortedIndex, [this](int row) {
            const SmartSearchResult* result = storedResult(row);
            return result && m_filterTypes.contains(TypeName(result->eventType));
        });
    }
    endResetModel();
    emit totalCountChanged();
}

void SmartSearchViewModel::setHoveredRow(int rowNum, bool hovered)
{
    const QVector<int> roles{HoveredRole};
    if (hovered) {
        const int previous = m_hoveredRow;
        m_hoveredRow = rowNum;
        const int low = previous < 0 ? rowNum : std::min(previous, rowNum);
        const int high = std::max(previous, rowNum);
        if (low >= 0 && high < rowCount())
            emit dataChanged(index(low, 0), index(high, ColumnCount - 1), roles);
        return;
    }
    if (rowNum != m_hoveredRow)
        return;
    m_hoveredRow = -1;
    if (rowNum >= 0 && rowNum < rowCount())
        emit dataChanged(index(rowNum, 0), index(rowNum, ColumnCount - 1), roles);
}

int SmartSearchViewModel::totalCount() const
{
    return rowCount();
}

QVariantList SmartSearchViewModel::getSelectedChannelResult() const
{
    QVariantList out;
    const auto found = m_results.constFind(m_selectedChannelKey);
    if (found == m_results.constEnd())
        return out;
    for (const SmartSearchResult& result : *found)
        out.append(QVariant(QVariantList{static_cast<qlonglong>(result.eventTime), result.eventType}));
    return out;
}

void SmartSearchViewModel::clear()
{
    m_selectedChannelKey.clear();
    m_results.clear();
    selectChannel(QString());
}
