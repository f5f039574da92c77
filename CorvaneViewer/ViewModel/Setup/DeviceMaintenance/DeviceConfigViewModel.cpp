/*
 * Holds the table behind three maintenance views: firmware update, configuration backup and
 * password change. reset() builds m_data from the database, and m_index maps the rows on screen to
 * it, so sorting reorders m_index and leaves m_data alone. Most cell changes go through
 * setCellValue(), which takes a data row and announces the matching view row. In the firmware view
 * a worker fetches the update information, and applyFirmwareInfo() then fills in the offered
 * versions through the event loop.
 */
#include "DeviceConfigViewModel.h"

#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Records/Device.h>
#include <Records/DeviceStatus.h>
#include <Update/QDeviceUpdateManager.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace Corvane::Viewer {

namespace {

constexpr const char* Tag = "";
// Marks a cell without a value. modelNameOf(), setSameFile(), isSetFilePath() and
// applyFirmwareInfo() compare cells with it, so another text here changes what they decide.
const QString Dash = QStringLiteral("-");

QString DeviceNameOf(const Core::Device& device)
{
    return QString::fromStdString(device.name.empty() ? device.deviceName : device.name);
}

QString DeviceIpOf(const Core::Device& device)
{
    return QString::fromStdString(device.connectionInfo.ip.empty() ? device.connectionInfo.host
                                                                   : device.connectionInfo.ip);
}

// reset() leaves a channel out of the firmware view when its status is known and is neither of
// these two values.
bool IsWorkingChannel(std::int32_t status)
{
    return status == 2 || status == 4;
}

quint32 Ipv4Number(const QString& text)
{
    bool ok = false;
    const quint32 number = QHostAddress(text).toIPv4Address(&ok);
    return ok ? number : 0;
}

} // namespace

DeviceConfigViewModel::DeviceConfigViewModel(QObject* parent)
    : DeviceConfigViewModel(QCoreServiceManager::Instance(), parent)
{
}

// The three title lists must keep the length and order of the cells reset() puts in a row: 12 for
// firmware, 7 for backup and 6 for password. columnCount() is taken from these lists, so a new
// column needs a change in both places.
DeviceConfigViewModel::DeviceConfigViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QAbstractTableModel(parent)
    , m_bridge(bridge)
    , m_firmwareColumnTitles{QStringLiteral("Device Id"),      QStringLiteral("Check"),
                             QStringLiteral("Model"),          QStringLiteral("Device"),
                             QStringLiteral("Channel Id"),     QStringLiteral("Ch Model"),
                             QStringLiteral("Ch Name"),        QStringLiteral("IP"),
                             QStringLiteral("Current Version"), QStringLiteral("Upgrade Version"),
                             QStringLiteral("Server Update"),  QStringLiteral("Status")}
    , m_backupColumnTitles{QStringLiteral("Device Id"), QStringLiteral("Check"), QStringLiteral("Model"),
                           QStringLiteral("Device"),    QStringLiteral("IP"),    QStringLiteral("Version"),
                           QStringLiteral("Status")}
    , m_passwordColumnTitles{QStringLiteral("Device Id"), QStringLiteral("Check"), QStringLiteral("Model"),
                             QStringLiteral("Device"),    QStringLiteral("IP"),    QStringLiteral("Status")}
{
    connect(&m_fetch, &FirmwareFetch::progress, this, &DeviceConfigViewModel::fetchProgress);
    connect(&m_fetch, &FirmwareFetch::finished, this, &DeviceConfigViewModel::fetchFinished);
    // One thread means that two lookups can't run side by side in this pool.
    m_fwInfoPool.setMaxThreadCount(1);
    m_fwInfoPool.setExpiryTimeout(0); // the thread ends with each lookup
}

DeviceConfigViewModel::~DeviceConfigViewModel()
{
    // The lookup's worker uses the bridge's checker, not this object; its
    // hand-back finds the object gone. Waiting keeps the worker from
    // outliving the page (the fetch has a time limit).
    m_alive.reset();
    m_fwInfoFuture.waitForFinished();
    m_fwInfoPool.waitForDone();
    m_fetch.cancel();
    // Runs after the fetch is cancelled, so a download cut off by closing the page leaves no
    // partial file behind.
    if (!m_downloadPartPath.isEmpty())
        QFile::remove(m_downloadPartPath);
}

int DeviceConfigViewModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has children, so a valid parent reports no rows,
    // and likewise no columns below.
    return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int DeviceConfigViewModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_viewType) {
    case ConfigBackupViewType:
        return m_backupColumnTitles.size();
    case PasswordChangeViewType:
        return m_passwordColumnTitles.size();
    default:
        return m_firmwareColumnTitles.size();
    }
}

QHash<int, QByteArray> DeviceConfigViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"},
            {HighlightRole, "highlightRole"},
            {HoveredRole, "hoveredRole"},
            {PaintRole, "paintRole"},
            {ServerUpdateRole, "serverUpdateRole"}};
}

// Turns a row on screen into an index of m_data, or -1 when out of range. With m_index {2, 0, 1},
// view row 0 gives data row 2. Methods called with a view row must go through here before touching
// m_data, because after a sort the two numbers differ.
int DeviceConfigViewModel::dataRowOf(int viewRow) const
{
    if (viewRow < 0 || viewRow >= static_cast<int>(m_index.size()))
        return -1;
    return m_index[static_cast<std::size_t>(viewRow)];
}

// The reverse of dataRowOf(): with m_index {2, 0, 1}, data row 2 gives view row 0. It searches the
// whole index, so its cost grows with the table.
int DeviceConfigViewModel::viewRowOf(int dataRow) const
{
    const auto found = std::find(m_index.begin(), m_index.end(), dataRow);
    return found == m_index.end() ? -1 : static_cast<int>(found - m_index.begin());
}

// Takes a data row, not a view row. A row or column outside the table gives an empty string, so
// callers can ask for firmware columns that a shorter layout lacks.
QString DeviceConfigViewModel::cellText(int dataRow, int column) const
{
    if (dataRow < 0 || dataRow >= static_cast<int>(m_data.size()))
        return {};
    const Row& row = m_data[static_cast<std::size_t>(dataRow)];
    if (column < 0 || column >= static_cast<int>(row.size()))
        return {};
    return row[static_cast<std::size_t>(column)].toString();
}

QVariant DeviceConfigViewModel::data(const QModelIndex& index, int role) const
{
    const int dataRow = dataRowOf(index.row());
    if (dataRow < 0)
        return {};
    const Row& row = m_data[static_cast<std::size_t>(dataRow)];
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() < 0 || index.column() >= static_cast<int>(row.size()))
            return {};
        const QVariant& cell = row[static_cast<std::size_t>(index.column())];
        return cell.isNull() || !cell.isValid() ? QVariant() : cell;
    }
    case HighlightRole:
        // Highlight, hover and paint are kept by view row, so these roles use index.row()
        // directly, while cell values come from the data row.
        return m_highlight.isHighlighted(index.row());
    case HoveredRole:
        return m_highlight.hoveredRow() == index.row();
    case PaintRole:
        return m_paint.isHighlighted(index.row());
    // Reads the server update cell whatever column is asked for, so the delegate of another column
    // can tell whether its row takes the server's file. The size check covers rows of the shorter
    // layouts.
    case ServerUpdateRole: {
        if (m_viewType != FirmwareUpdateViewType || row.size() <= DeviceConfigServerUpdate)
            return {};
        const QVariant& cell = row[DeviceConfigServerUpdate];
        return cell.isNull() || !cell.isValid() ? QVariant() : cell;
    }
    default:
        return {};
    }
}

// Rebuilds the table for one view from the database's current devices. Ticks, chosen files and
// highlights are dropped with the old rows, and without a bridge or database the table ends up
// empty.
void DeviceConfigViewModel::reset(DeviceConfigViewType type)
{
    CLOG_INFO(Tag, "DeviceMaintenanceViewModel::reset type:{}", static_cast<int>(type));
    // A running firmware update walks these rows, files its downloads under
    // them and sends each device what its rows chose: the table stays as it
    // is until the update ends or is suspended (the page asks before it
    // shows anything else).
    if (isFirmwareUpdating()) {
        CLOG_INFO(Tag, "DeviceMaintenanceViewModel::reset kept the rows of the running firmware update");
        return;
    }
    beginResetModel();
    // The view type decides columnCount(), so it may change only between beginResetModel() and
    // endResetModel(); otherwise attached views would work with a stale column count.
    m_viewType = type;
    m_data.clear();
    m_index.clear();
    m_highlight.clear();
    if (m_highlight.hoveredRow() >= 0)
        m_highlight.setHoveredRow(m_highlight.hoveredRow(), false);
    if (type == FirmwareUpdateViewType) {
        m_row = 0;
        m_cancelRequested = false;
        if (m_firmwareDownloading) {
            m_firmwareDownloading = false;
            emit isFirmwareUpdatingChanged();
        }
    }
    std::map<std::string, Core::Device> devices;
    std::map<std::string, Core::DeviceStatus> statuses;
    if (m_bridge && m_bridge->DB()) {
        devices = m_bridge->DB()->GetDevices();
        statuses = m_bridge->DB()->GetDevicesStatus();
    }
    for (const auto& [deviceId, device] : devices) {
        const QString id = QString::fromStdString(deviceId);
        const QString model = QString::fromStdString(device.modelName);
        const QString name = DeviceNameOf(device);
        const QString ip = DeviceIpOf(device);
        const QString version = QString::fromStdString(device.firmwareVersion);
        // Each listed device starts in server update mode, which also overwrites a choice made
        // through setServerUpdateMode() before this reset.
        m_deviceServerUpdateModeMap[id] = true;
        CLOG_INFO(Tag, "DeviceMaintenanceViewModel::reset model:{} ip:{}", device.modelName, ip.toStdString());
        Row row;
        switch (type) {
        case ConfigBackupViewType:
            row = {id, false, model, name, ip, version, QStringLiteral(" ")};
            break;
        case PasswordChangeViewType:
            row = {id, false, model, name, ip, QStringLiteral(" ")};
            break;
        default: {
            const QString shown = type == FirmwareUpdateViewType ? model + QStringLiteral(" (") + name
                                                                      + QLatin1Char(')')
                                                                : name;
            // Cell order must match m_firmwareColumnTitles. The three dashes fill the channel
            // columns and mark this as a recorder's own row; the fourth, in the upgrade version
            // cell, means that no file is chosen yet.
            row = {id, false, model, shown, Dash, Dash, Dash, ip, version, Dash, false, QStringLiteral(" ")};
        }
        }
        m_index.push_back(static_cast<int>(m_data.size()));
        m_data.push_back(std::move(row));
        if (type != FirmwareUpdateViewType)
            continue;
        const auto status = statuses.find(deviceId);
        for (const auto& [channelId, channel] : device.channels) {
            // Joins the device id and channel id, so device "A" with channel "3" gives "A_3".
            // Channel ids alone could repeat between devices. The same key fills the channel id
            // cell, from which setServerUpdateMode() finds the map entry again.
            const QString key = id + QLatin1Char('_') + QString::fromStdString(channelId);
            m_deviceServerUpdateModeMap[key] = true;
            // A channel is dropped only on a known status. If the device or the channel has no
            // status record, the channel stays in the list.
            if (status != statuses.end()) {
                const auto channelStatus = status->second.channelStatuses.find(channelId);
                if (channelStatus != status->second.channelStatuses.end()
                    && !IsWorkingChannel(channelStatus->second.status))
                    continue;
            }
            // A channel whose firmware version is given as a dash has nothing to compare with an
            // offered version and gets no row.
            if (channel.channelFirmwareVersion == "-")
                continue;
            const QString channelModel = QString::fromStdString(channel.channelModelName);
            CLOG_INFO(Tag, "DeviceMaintenanceViewModel::reset cam model:{} ip:{}", channel.channelModelName,
                      channel.channelIPAddress);
            Row channelRow = {id,
                              false,
                              model,
                              model + QStringLiteral(" (") + name + QLatin1Char(')'),
                              key,
                              channelModel,
                              channelModel + QStringLiteral(" (") + QString::fromStdString(channel.name)
                                  + QLatin1Char(')'),
                              QString::fromStdString(channel.channelIPAddress),
                              QString::fromStdString(channel.channelFirmwareVersion),
                              Dash,
                              false,
                              QStringLiteral(" ")};
            m_index.push_back(static_cast<int>(m_data.size()));
            m_data.push_back(std::move(channelRow));
        }
    }
    // Replaces the listing order collected in m_index with one sorted by model. This happens
    // before endResetModel(), so views see the sorted rows at once.
    UpdateSortData(DeviceConfigModel, Qt::AscendingOrder);
    m_index = m_sortIndex;
    endResetModel();

    if (type == PasswordChangeViewType)
        checkAllDevicePasswordExpiry();
    else if (type == FirmwareUpdateViewType && !m_fwInfoFuture.isRunning())
        startFirmwareInfoTask();
}

// Computes the order into m_sortIndex only. The caller copies it to m_index inside a model reset,
// so views never see the mapping change unannounced.
void DeviceConfigViewModel::UpdateSortData(int column, Qt::SortOrder order)
{
    m_sortIndex.resize(m_data.size());
    // Starts again from the order of m_data, not from the last sort. Sorting by IP and then by
    // model therefore leaves rows of equal model in listing order, not in IP order.
    std::iota(m_sortIndex.begin(), m_sortIndex.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    // Gives null for a column the row doesn't have, which the comparison treats like an unusable
    // cell.
    auto cell = [this, column](int dataRow) -> const QVariant* {
        const Row& row = m_data[static_cast<std::size_t>(dataRow)];
        return column >= 0 && column < static_cast<int>(row.size()) ? &row[static_cast<std::size_t>(column)]
                                                                     : nullptr;
    };
    // Stable: rows of equal cells keep the order they were listed in, so a
    // recorder's row stays at the head of its channels, which repeat its
    // name and model.
    std::stable_sort(m_sortIndex.begin(), m_sortIndex.end(), [&](int a, int b) {
        const QVariant* left = cell(a);
        const QVariant* right = cell(b);
        const bool leftUsable = left && left->isValid() && !left->isNull();
        const bool rightUsable = right && right->isValid() && !right->isNull();
        // Two unusable cells give false in both directions and so count as equal, which
        // std::stable_sort needs for a consistent order.
        if (!leftUsable || !rightUsable) {
            if ((left && left->isNull()) || (right && right->isNull()))
                CLOG_DEBUG(Tag, "DeviceConfigViewModel::UpdateSortData - isNull of value");
            else
                CLOG_DEBUG(Tag, "DeviceConfigViewModel::UpdateSortData - isNotValid of value");
            // Unusable cells rank below every usable one, whatever the order.
            return !leftUsable && rightUsable;
        }
        if (column == DeviceConfigIp) {
            const quint32 l = Ipv4Number(left->toString());
            const quint32 r = Ipv4Number(right->toString());
            return ascending ? l < r : l > r;
        }
        // All other columns compare as plain text, so "1.10" sorts before "1.9" and capital
        // letters come before small ones.
        const int compared = QString::compare(left->toString(), right->toString(), Qt::CaseSensitive);
        return ascending ? compared < 0 : compared > 0;
    });
}

void DeviceConfigViewModel::sort(int column, Qt::SortOrder order)
{
    qDebug() << "DeviceConfigViewModel::sort";
    UpdateSortData(column, order);
    // A full reset is used instead of a layout change, so views drop the indexes they hold and
    // read each row again.
    beginResetModel();
    m_index = m_sortIndex;
    endResetModel();
}

// Counts the ticked rows of the whole table, not the highlighted or painted ones.
int DeviceConfigViewModel::selectedRowCount() const
{
    return static_cast<int>(std::count_if(m_data.begin(), m_data.end(), [](const Row& row) {
        return row.size() > DeviceConfigCheck && row[DeviceConfigCheck].toBool();
    }));
}

void DeviceConfigViewModel::setHighlightRow(int rowNum, int modifiers)
{
    const SetupTableSelection::Change change = m_highlight.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit highlightRowChanged();
    emit highlightRowCountChanged();
    emit selectedRowCountChanged();
    // A range that reaches past the last row is not announced, because index() would give an
    // invalid index for it.
    if (change.hasRange() && change.last < rowCount())
        emit dataChanged(index(change.first, 0), index(change.last, columnCount() - 1), {HighlightRole});
}

void DeviceConfigViewModel::setHoveredRow(int rowNum, bool hovered)
{
    const SetupTableSelection::HoverChange change = m_highlight.setHoveredRow(rowNum, hovered);
    // The changed range can start at -1 or end past a table that has become shorter, so it is
    // clamped. For example, -1 to 3 in a table of three rows becomes 0 to 2.
    const int first = std::max(change.first, 0);
    const int last = std::min(change.last, rowCount() - 1);
    if (change.last >= 0 && first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {HoveredRole});
}

// Works like setHighlightRow() but on the separate set m_paint, so painting a row leaves the
// operator's highlight alone. applyFirmwareInfo() uses it to mark rows.
void DeviceConfigViewModel::setPaintRow(int rowNum, int modifiers)
{
    const SetupTableSelection::Change change = m_paint.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit paintRowChanged();
    emit paintRowCountChanged();
    emit selectedRowCountChanged();
    qDebug() << "DeviceConfigViewModel::setPaintRow - rowNum:" << rowNum;
    qDebug() << "DeviceConfigViewModel::setPaintRow - m_paintRows";
    for (int p : m_paint.highlighted())
        qDebug() << "p:" << p << "m_index[p]:" << dataRowOf(p);
    if (change.hasRange() && change.last < rowCount())
        emit dataChanged(index(change.first, 0), index(change.last, columnCount() - 1), {PaintRole});
}

bool DeviceConfigViewModel::setCheckState(int rowNum, bool checked)
{
    const int dataRow = dataRowOf(rowNum);
    if (dataRow < 0)
        return false;
    CLOG_DEBUG(Tag, "setCheckState row:{} checked:{}", rowNum, checked);
    // Stores the opposite of the argument: passing false ticks the row and passing true clears it.
    // setAllCheckState() stores its argument unchanged, so the two can't be swapped.
    m_data[static_cast<std::size_t>(dataRow)][DeviceConfigCheck] = !checked;
    // An empty role list tells views that every role of the cell may have changed.
    emit dataChanged(index(rowNum, DeviceConfigCheck), index(rowNum, DeviceConfigCheck), {});
    return true;
}

bool DeviceConfigViewModel::setAllCheckState(bool checked)
{
    CLOG_DEBUG(Tag, "setAllCheckState checked:{}", checked);
    // m_index holds each data row once, so this reaches the whole table; one signal then covers
    // the column from the first to the last view row.
    for (int dataRow : m_index)
        m_data[static_cast<std::size_t>(dataRow)][DeviceConfigCheck] = checked;
    if (!m_index.empty())
        emit dataChanged(index(0, DeviceConfigCheck), index(rowCount() - 1, DeviceConfigCheck), {});
    return true;
}

QVector<int> DeviceConfigViewModel::getHighlightRows() const
{
    QVector<int> rows;
    for (int row : m_highlight.highlighted())
        rows.append(row);
    return rows;
}

// rowNum is a data row here, unlike in the methods that take a row from the page. A cell therefore
// keeps its address while the operator sorts, and the view row is looked up only for the signal.
bool DeviceConfigViewModel::setCellValue(int rowNum, int columnNum, QVariant data, bool isServerUpdate)
{
    if (rowNum < 0 || rowNum >= static_cast<int>(m_data.size()))
        return false;
    // The status is the last cell of each layout but at a different index: 11 for firmware, 6 for
    // backup and 5 for password. Callers pass DeviceConfigStatus and it is translated here.
    const int localCol = columnNum == DeviceConfigStatus ? statusColumn() : columnNum;
    Row& row = m_data[static_cast<std::size_t>(rowNum)];
    // A reply from before a reset may name a column the new layout lacks.
    if (localCol < 0 || localCol >= static_cast<int>(row.size()))
        return false;
    CLOG_DEBUG(Tag, "setCellValue--1 rowNum:{} localCol:{}", rowNum, localCol);
    row[static_cast<std::size_t>(localCol)] = std::move(data);
    CLOG_DEBUG(Tag, "setCellValue--2 rowNum:{} localCol:{}", rowNum, localCol);
    const int viewRow = viewRowOf(rowNum);
    if (viewRow < 0)
        return true;
    // A change of the server update flag is announced on the column to its left. In the firmware
    // layout the flag is cell 10, so cell 9, the upgrade version, is redrawn through
    // ServerUpdateRole.
    if (isServerUpdate && localCol > 0)
        emit dataChanged(index(viewRow, localCol - 1), index(viewRow, localCol - 1), {ServerUpdateRole});
    else
        emit dataChanged(index(viewRow, localCol), index(viewRow, localCol), {Qt::DisplayRole});
    return true;
}

// Picks the model whose firmware applies to the row: the camera's on a channel row, the recorder's
// where the channel model is a dash.
QString DeviceConfigViewModel::modelNameOf(int dataRow) const
{
    const QString channelModel = cellText(dataRow, DeviceConfigChannelModel);
    return channelModel == Dash ? cellText(dataRow, DeviceConfigModel) : channelModel;
}

// Returns the model code and the latest version name for a model. Both are dashes without a
// bridge, so callers test for a dash, not for an empty text.
std::pair<QString, QString> DeviceConfigViewModel::checkUpdate(const QString& modelName) const
{
    std::pair<QString, QString> found{Dash, Dash};
    if (m_bridge)
        found = m_bridge->getLatestFirmwareInfo(modelName);
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::checkUpdate - deviceModelName={} modelCode={} recentUpdateVersionName={}",
               modelName.toStdString(), found.first.toStdString(), found.second.toStdString());
    return found;
}

// Takes a view row back to having no file: dash as path, no tick and, in the firmware view, no
// server update. The next applyFirmwareInfo() may then offer the server's version again.
void DeviceConfigViewModel::deletePath(int row)
{
    const int dataRow = dataRowOf(row);
    if (dataRow < 0)
        return;
    setCellValue(dataRow, DeviceConfigPath, Dash);
    setCellValue(dataRow, DeviceConfigCheck, false);
    if (m_viewType == FirmwareUpdateViewType)
        setCellValue(dataRow, DeviceConfigServerUpdate, false, true);
}

void DeviceConfigViewModel::fillRecentFwVersion(int rowNum)
{
    const int dataRow = dataRowOf(rowNum);
    if (dataRow < 0)
        return;
    const QString recent = checkUpdate(modelNameOf(dataRow)).second;
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::fillRecentFwVersion() - row={} recentFwVersion={}", rowNum,
               recent.toStdString());
    // The flag is set only when a version is known. With a dash the path cell is still
    // overwritten, but the flag keeps its earlier value.
    if (recent != Dash)
        setCellValue(dataRow, DeviceConfigServerUpdate, true, true);
    setCellValue(dataRow, DeviceConfigPath, recent);
}

// Records the mode in the map only, under the device id for a recorder's row and the joined key
// for a channel's. The server update cell, which isServerUpdateMode() reads, doesn't change.
void DeviceConfigViewModel::setServerUpdateMode(int rowNum, bool isServerUpdateMode)
{
    const int dataRow = dataRowOf(rowNum);
    if (dataRow < 0)
        return;
    if (isDeviceRow(dataRow)) {
        m_deviceServerUpdateModeMap[cellText(dataRow, DeviceConfigDeviceId)] = isServerUpdateMode;
        CLOG_DEBUG(Tag, "DeviceConfigViewModel::setServerUpdateMode() device - row={} isServerUpdateMode={}", rowNum,
                   isServerUpdateMode);
    } else {
        m_deviceServerUpdateModeMap[cellText(dataRow, DeviceConfigChannelId)] = isServerUpdateMode;
        CLOG_DEBUG(Tag, "DeviceConfigViewModel::setServerUpdateMode() channel - row={} isServerUpdateMode={}", rowNum,
                   isServerUpdateMode);
    }
}

// The same question as isServerUpdateMode(), but for a data row, so it needs no mapping through
// m_index.
bool DeviceConfigViewModel::internalServerUpdateMode(int dataRow) const
{
    bool serverUpdate = false;
    if (dataRow >= 0 && dataRow < static_cast<int>(m_data.size())
        && m_data[static_cast<std::size_t>(dataRow)].size() > DeviceConfigServerUpdate)
        serverUpdate = m_data[static_cast<std::size_t>(dataRow)][DeviceConfigServerUpdate].toBool();
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::internalServerUpdateMode row:{} - isServerUpdate:{}", dataRow,
               serverUpdate);
    return serverUpdate;
}

bool DeviceConfigViewModel::isServerUpdateMode(int row)
{
    const int dataRow = dataRowOf(row);
    const bool serverUpdate = dataRow >= 0
                              && m_data[static_cast<std::size_t>(dataRow)].size() > DeviceConfigServerUpdate
                              && m_data[static_cast<std::size_t>(dataRow)][DeviceConfigServerUpdate].toBool();
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::isServerUpdateMode row:{} - isServerUpdate:{}", row, serverUpdate);
    return serverUpdate;
}

void DeviceConfigViewModel::setSameFile(bool bSameChecked, int row, QString path)
{
    const int d = dataRowOf(row);
    if (d < 0)
        return;
    // Choosing a file also ticks the row, sets its status to "0" and clears the server update
    // flag. That cleared flag, together with a path, is what makes applyFirmwareInfo() leave the
    // row alone.
    auto setFile = [&](int x) {
        setCellValue(x, DeviceConfigPath, path);
        setCellValue(x, DeviceConfigCheck, true);
        setCellValue(x, DeviceConfigStatus, QStringLiteral("0"));
        if (m_viewType == FirmwareUpdateViewType)
            setCellValue(x, DeviceConfigServerUpdate, false, true);
    };
    if (!bSameChecked) {
        setFile(d);
        return;
    }
    const QString model = cellText(d, DeviceConfigModel);
    const QString channelModel = cellText(d, DeviceConfigChannelModel);
    const QString channelName = cellText(d, DeviceConfigChannelName);
    const bool deviceRow = channelModel == Dash && channelName == Dash;
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        // A recorder's row passes the file on to recorder rows of the same model; channel rows
        // fall out because their channel cells aren't dashes. A channel's row matches on channel
        // model and channel name, whichever recorder it belongs to.
        const bool same = cellText(x, DeviceConfigChannelModel) == channelModel
                          && cellText(x, DeviceConfigChannelName) == channelName
                          && (!deviceRow || cellText(x, DeviceConfigModel) == model);
        if (same)
            setFile(x);
    }
}

// Looks at ticked rows only, so it is also true when nothing is ticked; hasCheckedRow() answers
// that separately. In the backup and password views, which have no path, a single ticked row makes
// it false.
bool DeviceConfigViewModel::isSetFilePath()
{
    for (int x = 0; x < static_cast<int>(m_data.size()); ++x) {
        if (!m_data[static_cast<std::size_t>(x)][DeviceConfigCheck].toBool())
            continue;
        if (m_viewType == ConfigBackupViewType || m_viewType == PasswordChangeViewType)
            return false;
        const QString path = cellText(x, DeviceConfigPath);
        if (path == Dash || path.isEmpty())
            return false;
    }
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::isSetFilePath() true");
    return true;
}

bool DeviceConfigViewModel::hasCheckedRow()
{
    for (const Row& row : m_data)
        if (row[DeviceConfigCheck].toBool())
            return true;
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::hasCheckedRow() false");
    return false;
}

QString DeviceConfigViewModel::translate(QVariant display) const
{
    // The cell's text is itself the lookup key; Qt returns it unchanged when no translation is
    // installed for it.
    return QCoreApplication::translate("CorvaneLinguist", display.toString().toUtf8().constData());
}

// Text that isn't a number gives 0, so "45.5" becomes 45.5 while a blank status or a dash becomes
// 0.
double DeviceConfigViewModel::convertType(QVariant display) const
{
    bool ok = false;
    const double value = display.toString().toDouble(&ok);
    return ok ? value : 0.0;
}

void DeviceConfigViewModel::startFirmwareInfoTask()
{
    QDeviceUpdateManager* manager = m_bridge ? m_bridge->DeviceUpdateManager() : nullptr;
    if (!manager)
        return;
    // The address is read here, on the GUI thread; the fetch runs on a
    // worker with network objects of its own and touches no row.
    const QDeviceUpdateManager::Source source = manager->source();
    // A weak pointer lets the hand-back see whether this object still exists without keeping
    // anything alive. The destructor resets m_alive before it waits.
    const std::weak_ptr<bool> alive = m_alive;
    m_fwInfoFuture = QtConcurrent::run(&m_fwInfoPool, [manager, source, alive, self = this] {
        manager->getUpdateFwInfoFile(source);
        // Posts the result to the application object's thread, because model rows and signals must
        // not be touched from the worker. The application object is the context since this object
        // may be gone by the time the call is delivered.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, self] {
                if (alive.lock())
                    self->applyFirmwareInfo();
            },
            Qt::QueuedConnection);
    });
}

// Marks rows with newer firmware and fills in the offered versions after a lookup. The operator
// may have changed the view while the worker ran, so it does nothing unless the firmware view is
// showing.
void DeviceConfigViewModel::applyFirmwareInfo()
{
    if (m_viewType != FirmwareUpdateViewType || !m_bridge)
        return;
    const bool updating = isFirmwareUpdating();
    // Copied before clearing, because the old range is still needed to have those rows redrawn.
    // The set is sorted, so its first and last elements bound the range.
    const std::set<int> painted = m_paint.highlighted();
    m_paint.clear();
    if (!painted.empty() && *painted.rbegin() < rowCount())
        emit dataChanged(index(*painted.begin(), 0), index(*painted.rbegin(), columnCount() - 1), {PaintRole});
    for (int r = 0; r < rowCount(); ++r) {
        const int d = m_index[static_cast<std::size_t>(r)];
        const QString model = modelNameOf(d);
        const QString recent = checkUpdate(model).second;
        // Painting takes the view row r, while the cells are read and written by data row d. Rows
        // of a running update are still painted; only their path and flag stay untouched.
        if (m_bridge->checkLatestVersion(model, cellText(d, DeviceConfigVersion)) == 1)
            setPaintRow(r, Qt::ControlModifier);
        // A file the operator chose stays chosen, and the rows of a running
        // update keep what they are being sent.
        const bool localFile = !m_data[static_cast<std::size_t>(d)][DeviceConfigServerUpdate].toBool()
                               && cellText(d, DeviceConfigPath) != Dash;
        if (localFile || updating)
            continue;
        setCellValue(d, DeviceConfigPath, recent);
        setCellValue(d, DeviceConfigServerUpdate, true, true);
    }
    CLOG_DEBUG(Tag, "DeviceConfigViewModel::getUpdateFwInfoFile() end");
    emit firmwareInfoApplied();
}

} // namespace Corvane::Viewer
