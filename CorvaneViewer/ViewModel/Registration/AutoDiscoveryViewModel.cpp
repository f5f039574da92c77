/*
 * Keeps a table of devices found on the network and runs the actions on its ticked rows:
 * registering, changing addresses and setting the first password. Discovery replies append to
 * m_rows and to m_discoveredDevices, keyed by MAC, while m_rowIndex maps the row shown to the row
 * stored, so sorting moves no data. Backend calls answer through callbacks that test whether this
 * object still exists; scan and register replies also compare a run number. An address change
 * first refreshes the nonces, then sends one job per timer tick. A separate path finds devices and
 * registers them with saved credentials once the operator confirms.
 */
#include "AutoDiscoveryViewModel.h"

#include <ErrorCodeText.h>
#include <Responses/ServiceDeviceResponses.h>
#include <Utility/AddressInput.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <numeric>

namespace Corvane::Viewer {

namespace {

// 256 is Qt::UserRole, where the range left to applications starts, so the two roles do not
// collide with Qt's own.
constexpr int kHighlightRole = 256;
constexpr int kHoveredRole = 257;
// Each row is created with this many cells and then indexed by the AutoDiscovery column constants,
// so a new column needs a higher count here.
constexpr int kColumnCount = 7;
// The cells hold the untranslated key. endOfScan compares a status with this key, which would fail
// if translated text were stored.
const QString kInitDevicePassword = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "InitDevicePassword"));
const QString kIpConflict = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "IpConflict"));
const QString kSuccess = QStringLiteral("Success");

QString StatusOf(ErrorCode code)
{
    return code == ErrorCode::Success ? kSuccess : QString::fromStdString(ErrorCodeToString(code));
}

// Gives addresses a numeric order, since as text a part of 10 would come before 9. Text that is
// not an IPv4 address, an IPv6 address included, becomes 0, so such rows compare as equal.
quint32 IpToInt(const QString& text)
{
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return address.toIPv4Address();
}

std::string WithoutColons(std::string mac)
{
    mac.erase(std::remove(mac.begin(), mac.end(), ':'), mac.end());
    return mac;
}

} // namespace

// The backend is filled in after the delegated constructor has run, because it is built with a
// pointer to this object.
AutoDiscoveryViewModel::AutoDiscoveryViewModel(QObject* parent)
    : AutoDiscoveryViewModel(RegistrationBackend{}, parent)
{
    m_backend = RegistrationBackend::FromCoreServiceManager(this);
}

// Members of the backend may be empty; each use tests its function first, so a partly filled
// backend makes the step concerned do nothing.
AutoDiscoveryViewModel::AutoDiscoveryViewModel(RegistrationBackend backend, QObject* parent)
    : QAbstractTableModel(parent)
    , m_backend(std::move(backend))
    , m_ipTimer(new QTimer(this))
    , m_nonceTimer(new QTimer(this))
{
    // Both timers fire once per start. sendNextIpSetting starts the first one again for as long as
    // jobs remain.
    m_ipTimer->setSingleShot(true);
    m_nonceTimer->setSingleShot(true);
    connect(m_ipTimer, &QTimer::timeout, this, &AutoDiscoveryViewModel::sendNextIpSetting);
    connect(m_nonceTimer, &QTimer::timeout, this, [this] {
        // Go on with the nonces known so far.
        m_nonceWanted.clear();
        setScanningStatus(false);
        // Taking the continuation out of the member marks the wait as over, since a discovery
        // reply looks at m_afterNonce to learn whether anyone is still waiting.
        if (auto next = std::move(m_afterNonce))
            next();
    });
    qDebug() << "AutoDiscoveryViewModel()";
}

AutoDiscoveryViewModel::~AutoDiscoveryViewModel()
{
    qDebug() << "qml: ~AutoDiscoveryViewModel()";
}

// Created at the first call and owned by the application object, so that call has to come after
// the application object exists.
AutoDiscoveryViewModel* AutoDiscoveryViewModel::Shared()
{
    static AutoDiscoveryViewModel* instance = new AutoDiscoveryViewModel(qApp);
    return instance;
}

// The table is flat: a valid parent, meaning a cell, has no child rows.
int AutoDiscoveryViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowIndex.size());
}

int AutoDiscoveryViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

// Cell text is looked up through m_rowIndex, while highlight and hover belong to the row as shown.
// With m_rowIndex {2, 0, 1}, shown row 0 takes its text from m_rows[2] but its highlight from
// selection row 0.
QVariant AutoDiscoveryViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[static_cast<std::size_t>(m_rowIndex[static_cast<std::size_t>(row)])]
                     [static_cast<std::size_t>(column)];
    if (role == kHighlightRole)
        return m_selection.isHighlighted(row);
    if (role == kHoveredRole)
        return m_selection.hoveredRow() == row;
    return {};
}

QHash<int, QByteArray> AutoDiscoveryViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {kHighlightRole, "highlightRole"}, {kHoveredRole, "hoveredRole"}};
}

void AutoDiscoveryViewModel::setScanningStatus(bool status)
{
    if (m_scanning == status)
        return;
    m_scanning = status;
    emit scanningStatusChanged(status);
}

void AutoDiscoveryViewModel::setIpv6Mode(bool ipv6)
{
    if (m_ipv6 == ipv6)
        return;
    m_ipv6 = ipv6;
    emit ipv6ModeChanged(ipv6);
}

void AutoDiscoveryViewModel::setDeviceCount(int count)
{
    if (m_deviceCount == count)
        return;
    m_deviceCount = count;
    emit deviceCountChanged(count);
}

void AutoDiscoveryViewModel::setNeedPasswordCount(int count)
{
    if (m_needPasswordCount == count)
        return;
    m_needPasswordCount = count;
    emit needPasswordCountChanged(count);
}

void AutoDiscoveryViewModel::setConflictIpCount(int count)
{
    if (m_conflictIpCount == count)
        return;
    m_conflictIpCount = count;
    emit conflictIpCountChanged(count);
}

// Counts ticked rows, not highlighted ones.
int AutoDiscoveryViewModel::selectedRowCount() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(),
                                          [](const Row& row) { return row[AutoDiscoveryCheck].toBool(); }));
}

// Turns a status key from a cell into the operator's language; a text without a translation comes
// back unchanged.
QString AutoDiscoveryViewModel::translate(const QVariant& text) const
{
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

void AutoDiscoveryViewModel::reset()
{
    qDebug() << "AutoDiscoveryViewModel::reset()";
    qDebug() << "Cancel to discovery";
    // Raising both numbers turns replies to an earlier discovery or registration into stale ones,
    // which their callbacks ignore, so they cannot add rows or count towards a later run.
    ++m_scan;
    ++m_register;
    m_scanning = false;
    m_ipTimer->stop();
    m_ipJobs.clear();
    // Consent to send a plain password ends with the device list it was given for.
    m_plainPasswordConfirmed.clear();
    // The containers change together between the begin and end calls, so a view does not read an
    // index that points into rows already gone.
    beginResetModel();
    m_rowIndex.clear();
    m_discoveredDevices.clear();
    m_rows.clear();
    m_selection.clear();
    endResetModel();
    setConflictIpCount(0);
    setNeedPasswordCount(0);
    setDeviceCount(0);
}

// With clear false the present rows stay, and the MAC test in onDiscoveryResponse lets in just the
// devices not yet listed. The scan number is taken as it is, not raised.
void AutoDiscoveryViewModel::startDiscovery(bool clear)
{
    setScanningStatus(true);
    if (clear) {
        beginResetModel();
        m_discoveredDevices.clear();
        m_rows.clear();
        m_rowIndex.clear();
        endResetModel();
        setConflictIpCount(0);
        setNeedPasswordCount(0);
    }
    qDebug() << "AutoDiscoveryViewModel::startDiscovery() start:" << clear << "m_isIpv6Mode:" << m_ipv6;
    if (!m_backend.discover)
        return;
    const auto scan = m_scan;
    // The reply may come after this object is destroyed; the guarded pointer is null by then and
    // the callback does nothing.
    QPointer<AutoDiscoveryViewModel> self(this);
    m_backend.discover(m_ipv6, std::make_shared<Core::DiscoverDevicesRequest>(),
                       [self, scan](const std::shared_ptr<ResponseBase>& response) {
                           if (self)
                               self->onDiscoveryResponse(scan, response);
                       });
}

// Nothing is sent to the backend: the search may run on, but its replies fail both the number and
// the flag test in onDiscoveryResponse.
void AutoDiscoveryViewModel::cancelDiscovery()
{
    qDebug() << "Cancel to discovery";
    ++m_scan;
    m_scanning = false;
}

// Takes one piece of a discovery. New devices are appended, the count is updated with each piece
// so it rises during the scan, and the piece without isContinue closes the scan, even if it is of
// another response type.
void AutoDiscoveryViewModel::onDiscoveryResponse(std::uint64_t scan, const std::shared_ptr<ResponseBase>& response)
{
    if (!m_scanning || scan != m_scan || !response)
        return;
    qDebug() << "AutoDiscoveryViewModel::startDiscovery() reply()";
    const auto discovery = std::dynamic_pointer_cast<Core::DiscoverDevicesResponse>(response);
    if (discovery) {
        for (const auto& device : discovery->devices) {
            // An ipType of 0 is listed in IPv4 mode and 1 in IPv6 mode; another value, such as 2,
            // passes in both modes.
            const bool modeMatches = (device.ipType == 0 && !m_ipv6) || (device.ipType == 1 && m_ipv6)
                                     || (device.ipType != 0 && device.ipType != 1);
            // Devices may answer more than once, so a MAC already listed is skipped. Without this
            // test a repeated answer would give the device a second row.
            if (device.type != 2 || !modeMatches || m_discoveredDevices.count(device.macAddress)
                || (m_backend.isRegisteredMac && m_backend.isRegisteredMac(device.macAddress)))
                continue;
            qDebug() << "Discovery MAC:" << device.macAddress.c_str() << "IP:" << device.ipAddress.c_str()
                     << "Port:" << device.httpPort << "Https:" << device.isHttps;
            Row row(kColumnCount);
            row[AutoDiscoveryIsHttps] = device.isHttps;
            row[AutoDiscoveryCheck] = false;
            row[AutoDiscoveryModel] = QString::fromStdString(device.model);
            row[AutoDiscoveryIp] = QString::fromStdString(device.ipAddress);
            row[AutoDiscoveryMac] = QString::fromStdString(device.macAddress);
            row[AutoDiscoveryPort] = device.isHttps ? device.httpsPort : device.httpPort;
            row[AutoDiscoveryStatus] = device.passwordReset ? kInitDevicePassword : QString();
            // The count before the insertion is the position of the new row, so a device found
            // after a sort is shown at the end until the table is sorted again. Both vectors must
            // grow between the begin and end calls.
            const int n = rowCount();
            beginInsertRows(QModelIndex(), n, n);
            m_rows.push_back(std::move(row));
            m_rowIndex.push_back(static_cast<int>(m_rows.size()) - 1);
            m_discoveredDevices[device.macAddress] = device;
            endInsertRows();
        }
    }
    if (!m_discoveredDevices.empty())
        setDeviceCount(static_cast<int>(m_discoveredDevices.size()));
    if (!response->isContinue)
        endOfScan();
}

// Marks address conflicts once the list is complete, since a conflict may involve devices from
// different pieces. Two devices conflict if address, protocol and the port for that protocol are
// equal; the same address with http on one and https on the other does not count.
void AutoDiscoveryViewModel::endOfScan()
{
    std::set<std::string> conflicts;
    for (const auto& [macA, a] : m_discoveredDevices) {
        for (const auto& [macB, b] : m_discoveredDevices) {
            if (macA == macB || a.ipAddress != b.ipAddress || a.isHttps != b.isHttps)
                continue;
            if ((a.isHttps ? a.httpsPort : a.httpPort) == (b.isHttps ? b.httpsPort : b.httpPort)) {
                // The set keeps each MAC once however many pairs it is in, so three devices
                // sharing an address give a count of 3.
                conflicts.insert(macA);
                conflicts.insert(macB);
            }
        }
    }
    int needPassword = 0;
    for (std::size_t dataRow = 0; dataRow < m_rows.size(); ++dataRow) {
        auto& row = m_rows[dataRow];
        // A device waiting for its first password keeps that status even when it is also in
        // conflict, because checks elsewhere and the operator need it first. It still counts in
        // the number of conflicts.
        if (row[AutoDiscoveryStatus].toString() == kInitDevicePassword)
            ++needPassword;
        else if (conflicts.count(row[AutoDiscoveryMac].toString().toStdString()))
            setCellValue(static_cast<int>(dataRow), AutoDiscoveryStatus, kIpConflict);
    }
    m_conflictIpCount = static_cast<int>(conflicts.size());
    m_needPasswordCount = needPassword;
    emit conflictIpCountChanged(m_conflictIpCount);
    emit needPasswordCountChanged(m_needPasswordCount);
    setScanningStatus(false);
}

// Sorts a list of row numbers and leaves m_rows alone, so row numbers into m_rows stay valid. The
// order starts from the stored rows, not from the last sort, and rows that compare equal have no
// defined order among themselves.
void AutoDiscoveryViewModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumnCount)
        return;
    std::vector<int> sortIndex(m_rows.size());
    std::iota(sortIndex.begin(), sortIndex.end(), 0);
    std::sort(sortIndex.begin(), sortIndex.end(), [&](int a, int b) {
        const QVariant& x = m_rows[static_cast<std::size_t>(a)][static_cast<std::size_t>(column)];
        const QVariant& y = m_rows[static_cast<std::size_t>(b)][static_cast<std::size_t>(column)];
        if (column == AutoDiscoveryIp) {
            // Numeric, the larger address first for ascending (as the table has always shown it).
            const quint32 u = IpToInt(x.toString()), v = IpToInt(y.toString());
            return order == Qt::AscendingOrder ? u > v : u < v;
        }
        // Other columns compare as text without regard to case, ports included: ascending, 443
        // comes before 80.
        const int c = QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    beginResetModel();
    m_rowIndex = std::move(sortIndex);
    endResetModel();
}

void AutoDiscoveryViewModel::setHighlightRow(int rowNum, int modifiers)
{
    const auto change = m_selection.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit highlightRowChanged();
    emit highlightRowCountChanged();
    emit selectedRowCountChanged();
    // Just the rows between the first and last one affected are announced, and for the highlight
    // role alone, so the view need not reload cell texts.
    if (change.hasRange())
        emit dataChanged(index(change.first, 0), index(change.last, kColumnCount - 1), {kHighlightRole});
}

void AutoDiscoveryViewModel::setHoveredRow(int rowNum, bool hovered)
{
    const auto change = m_selection.setHoveredRow(rowNum, hovered);
    // The range may name a row that no longer exists after the table has shrunk, so it is checked
    // against the present row count before indexes are made.
    if (change.first >= 0 && change.last < rowCount())
        emit dataChanged(index(change.first, 0), index(change.last, kColumnCount - 1), {kHoveredRole});
}

// Takes a row as shown and maps it to the stored row. The cell gets the opposite of `checked`, so
// a caller that passes the present state toggles it; setAllCheckState stores its argument as
// given.
bool AutoDiscoveryViewModel::setCheckState(int rowNum, bool checked)
{
    qDebug() << "setCheckState row:" << rowNum << "checked:" << checked;
    if (rowNum < 0 || rowNum >= rowCount())
        return false;
    m_rows[static_cast<std::size_t>(m_rowIndex[static_cast<std::size_t>(rowNum)])][AutoDiscoveryCheck] = !checked;
    emit dataChanged(index(rowNum, AutoDiscoveryCheck), index(rowNum, AutoDiscoveryCheck), {Qt::DisplayRole});
    return true;
}

bool AutoDiscoveryViewModel::setAllCheckState(bool checked)
{
    qDebug() << "setAllCheckState checked:" << checked;
    for (auto& row : m_rows)
        row[AutoDiscoveryCheck] = checked;
    // An empty table has no last row to build an index from, so nothing is announced then.
    if (rowCount() > 0)
        emit dataChanged(index(0, AutoDiscoveryCheck), index(rowCount() - 1, AutoDiscoveryCheck), {Qt::DisplayRole});
    return true;
}

// The numbers are rows as shown; they need m_rowIndex before they can be used on m_rows.
std::vector<int> AutoDiscoveryViewModel::getHighlightRows() const
{
    return {m_selection.highlighted().begin(), m_selection.highlighted().end()};
}

// Here rowNum counts in m_rows, unlike in setCheckState. The shown row is searched for just to
// announce the change: with m_rowIndex {2, 0, 1}, a change to stored row 0 is announced for shown
// row 1.
bool AutoDiscoveryViewModel::setCellValue(int rowNum, int columnNum, const QVariant& value)
{
    if (rowNum < 0 || rowNum >= static_cast<int>(m_rows.size()) || columnNum < 0 || columnNum >= kColumnCount)
        return false;
    m_rows[static_cast<std::size_t>(rowNum)][static_cast<std::size_t>(columnNum)] = value;
    const auto it = std::find(m_rowIndex.begin(), m_rowIndex.end(), rowNum);
    if (it != m_rowIndex.end()) {
        const int viewRow = static_cast<int>(it - m_rowIndex.begin());
        emit dataChanged(index(viewRow, columnNum), index(viewRow, columnNum), {Qt::DisplayRole});
    }
    return true;
}

// Asks the discovered device record and not the status text, which other actions overwrite.
bool AutoDiscoveryViewModel::checkInitDeviceSelect() const
{
    for (const auto& row : m_rows) {
        if (!row[AutoDiscoveryCheck].toBool())
            continue;
        const auto it = m_discoveredDevices.find(row[AutoDiscoveryMac].toString().toStdString());
        if (it != m_discoveredDevices.end() && it->second.passwordReset)
            return true;
    }
    return false;
}

// Walks the rows in the order shown, so the answer follows the current sorting.
QString AutoDiscoveryViewModel::getFirstItemIp() const
{
    for (const int dataRow : m_rowIndex) {
        const auto& row = m_rows[static_cast<std::size_t>(dataRow)];
        if (row[AutoDiscoveryCheck].toBool())
            return row[AutoDiscoveryIp].toString();
    }
    return {};
}

int AutoDiscoveryViewModel::dataRowOfMac(const std::string& mac) const
{
    const QString text = QString::fromStdString(mac);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i][AutoDiscoveryMac].toString() == text)
            return static_cast<int>(i);
    return -1;
}

// For a device no longer listed dataRowOfMac gives -1, which setCellValue refuses, so a late reply
// changes nothing.
void AutoDiscoveryViewModel::setStatusByMac(const std::string& mac, const QString& status)
{
    // Replies find their row by the device's MAC: a reset or a new scan in
    // between must not put a status on another device's row.
    setCellValue(dataRowOfMac(mac), AutoDiscoveryStatus, status);
}

// Builds the request for both ways of registering. The manual way leaves registrationMode, model
// and mac at their defaults; the automatic way fills them in.
std::shared_ptr<Core::AddDeviceRequest> AutoDiscoveryViewModel::makeAddRequest(const Core::DiscoveryDeviceInfo& device,
                                                                               const QString& id,
                                                                               const QString& password,
                                                                               bool automatic) const
{
    auto request = std::make_shared<Core::AddDeviceRequest>();
    request->deviceID = m_backend.newUuid ? m_backend.newUuid() : std::string();
    auto& c = request->connectionInfo;
    // The condition groups as "not automatic and ipType 1". The automatic path asks for discovery
    // with the IPv6 argument false, and its requests get 0.
    c.connectionType = !automatic && device.ipType == 1 ? 3 : 0;
    c.host = device.ipAddress;
    c.isSSL = device.isHttps;
    c.httpPort = static_cast<std::uint16_t>(device.httpPort);
    c.httpsPort = static_cast<std::uint16_t>(device.httpsPort);
    c.user = id.toStdString();
    c.password = password.toStdString();
    // The connection record takes the MAC without colons, while request->mac below keeps the form
    // the device reported.
    c.macAddress = WithoutColons(device.macAddress);
    if (automatic) {
        // A device that refuses the saved password is still registered (the
        // core stores it disconnected), so the operator finds it in the
        // device list and can give it the right credentials there.
        request->registrationMode = 1;
        request->model = device.model;
        request->mac = device.macAddress;
    }
    return request;
}

// Sends an add request for each ticked row that is still known and not yet registered, then counts
// the replies. Rows are walked as stored, so sorting has no influence.
void AutoDiscoveryViewModel::startRegister(const QString& id, const QString& password)
{
    qDebug() << "Start to register selected devices";
    // Each reply keeps this number; starting again or calling reset makes it stale, so that old
    // replies do not disturb the counters of the new run.
    const auto run = ++m_register;
    m_registerTotalCount = 0;
    m_registerDoneCount = 0;
    m_registerSuccess = true;
    QPointer<AutoDiscoveryViewModel> self(this);
    for (std::size_t dataRow = 0; dataRow < m_rows.size(); ++dataRow) {
        if (!m_rows[dataRow][AutoDiscoveryCheck].toBool())
            continue;
        setCellValue(static_cast<int>(dataRow), AutoDiscoveryStatus,
                     QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Registering")));
        const std::string mac = m_rows[dataRow][AutoDiscoveryMac].toString().toStdString();
        const auto it = m_discoveredDevices.find(mac);
        if (it == m_discoveredDevices.end())
            continue;
        // The device may have been registered since the scan listed it. It is marked and left out
        // of the total, so no reply is expected for it.
        if (m_backend.isRegisteredMac && m_backend.isRegisteredMac(mac)) {
            setCellValue(static_cast<int>(dataRow), AutoDiscoveryStatus,
                         QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Registered")));
            continue;
        }
        // Emitted with the first device that qualifies, so a run in which none does announces no
        // start.
        if (m_registerTotalCount == 0)
            emit deviceRegistering();
        ++m_registerTotalCount;
        if (!m_backend.addDevice)
            continue;
        m_backend.addDevice(makeAddRequest(it->second, id, password, false),
                            [self, run, mac](const std::shared_ptr<ResponseBase>& response) {
                                if (!self || run != self->m_register || !response)
                                    return;
                                if (response->errorCode != ErrorCode::Success)
                                    self->m_registerSuccess = false;
                                self->setStatusByMac(mac, StatusOf(response->errorCode));
                                // With three devices sent, the third reply reports completion, and
                                // the result is false if one of the three failed.
                                if (++self->m_registerDoneCount == self->m_registerTotalCount) {
                                    qDebug() << "Register completed =" << self->m_registerSuccess;
                                    emit self->deviceRegisterCompleted(self->m_registerSuccess);
                                }
                            });
    }
}

void AutoDiscoveryViewModel::cancelRegister()
{
    qDebug() << "Cancel to register";
}

// Searches for devices of one kind and collects candidates without touching the table's rows.
// Nothing is registered here: the last piece either reports that there is nothing to do or asks
// the operator to confirm.
void AutoDiscoveryViewModel::startDiscoveryAndRegister(const QString& type, const QString& id, const QString& password)
{
    qDebug() << "startDiscoveryAndRegister:" << type;
    emit monitoringPageRegistering(true);
    setScanningStatus(true);
    m_discoveredDevices.clear();
    m_autoCandidates.clear();
    // "Nvr" selects kind 2 and other texts kind 1. The reply below counts device type 3 as kind 1
    // as well, so a type 3 device is a candidate unless "Nvr" was asked for.
    m_autoKind = type == QLatin1String("Nvr") ? 2 : 1;
    m_autoId = id;
    m_autoPassword = password;
    if (!m_backend.discover)
        return;
    // Raising the number shuts out replies to a table scan started earlier, which would otherwise
    // pass as part of this one.
    const auto scan = ++m_scan;
    QPointer<AutoDiscoveryViewModel> self(this);
    m_backend.discover(false, std::make_shared<Core::DiscoverDevicesRequest>(),
                       [self, scan](const std::shared_ptr<ResponseBase>& response) {
                           if (!self || !self->m_scanning || scan != self->m_scan || !response)
                               return;
                           if (auto d = std::dynamic_pointer_cast<Core::DiscoverDevicesResponse>(response)) {
                               for (const auto& device : d->devices) {
                                   const int kind = device.type == 3 ? 1 : device.type;
                                   // A device waiting for its first password is left out, as are
                                   // repeated answers and devices already registered.
                                   if (kind != self->m_autoKind || device.passwordReset
                                       || self->m_autoCandidates.count(device.macAddress)
                                       || (self->m_backend.isRegisteredMac
                                           && self->m_backend.isRegisteredMac(device.macAddress)))
                                       continue;
                                   self->m_autoCandidates[device.macAddress] = device;
                               }
                           }
                           if (response->isContinue)
                               return;
                           self->setScanningStatus(false);
                           if (self->m_autoCandidates.empty()) {
                               emit self->monitoringPageRegistering(false);
                               return;
                           }
                           qDebug() << "DISCOVERY RESPONSE map count=" << self->m_autoCandidates.size();
                           // The saved credentials go to every device on this list:
                           // the operator sees the list and confirms it first.
                           emit self->autoRegisterConfirmationNeeded(self->pendingAutoRegister());
                       });
}

QStringList AutoDiscoveryViewModel::pendingAutoRegister() const
{
    QStringList list;
    // Reads the same map that registerAutomatically sends to, so the list confirmed matches the
    // devices contacted. The three texts are filled in by one call, so a percent sign in a model
    // name is not taken for a placeholder.
    for (const auto& [mac, device] : m_autoCandidates)
        list << QStringLiteral("%1 %2 %3").arg(QString::fromStdString(device.model),
                                              QString::fromStdString(device.ipAddress), QString::fromStdString(mac));
    return list;
}

// Drops the password with the candidates, so it is not kept after the operator has declined, and
// ends the busy state begun by startDiscoveryAndRegister.
void AutoDiscoveryViewModel::rejectAutoRegister()
{
    m_autoCandidates.clear();
    m_autoPassword.clear();
    emit monitoringPageRegistering(false);
}

void AutoDiscoveryViewModel::confirmAutoRegister()
{
    // A second confirmation finds no candidates, as registerAutomatically has taken them, and has
    // no effect.
    if (m_autoCandidates.empty())
        return;
    registerAutomatically();
}

void AutoDiscoveryViewModel::registerAutomatically()
{
    // The candidates move to a local map, so the loop does not depend on the member, which a new
    // search may refill.
    const auto devices = std::move(m_autoCandidates);
    m_autoCandidates.clear();
    qDebug() << "AutoDiscoveryViewModel::onDeviceDiscoveryRegister()" << devices.size();
    const auto run = ++m_register;
    m_registerSuccess = true;
    m_registerDoneCount = 0;
    // The total is known before the first request goes out, so each reply can be compared with the
    // final number.
    m_registerTotalCount = static_cast<int>(devices.size());
    QPointer<AutoDiscoveryViewModel> self(this);
    for (const auto& [mac, device] : devices) {
        qDebug() << "AutoDiscoveryViewModel::onDeviceDiscoveryRegister() ip:" << device.ipAddress.c_str()
                 << "ssl:" << device.isHttps << "http:" << device.httpPort << "https:" << device.httpsPort;
        if (!m_backend.addDevice)
            continue;
        m_backend.addDevice(makeAddRequest(device, m_autoId, m_autoPassword, true),
                            [self, run](const std::shared_ptr<ResponseBase>& response) {
                                if (!self || run != self->m_register || !response)
                                    return;
                                const auto code = response->errorCode;
                                // Refused credentials and a blocked account do not count as
                                // failures, since makeAddRequest asks for the device to be
                                // registered in spite of them.
                                if (code != ErrorCode::Success && code != ErrorCode::AuthenticationFailed
                                    && code != ErrorCode::AccountBlocked)
                                    self->m_registerSuccess = false;
                                if (++self->m_registerDoneCount == self->m_registerTotalCount) {
                                    emit self->monitoringPageRegistering(false);
                                    if (!self->m_registerSuccess)
                                        emit self->connectFailDeviceFound();
                                }
                            });
    }
    // Each request holds its own copy of the password, so the member can be emptied while replies
    // are still to come.
    m_autoPassword.clear();
}

// Lists the ticked devices that cannot take an encrypted password. For these sendNextIpSetting
// wants a confirmPlainPassword call per MAC before it sends anything.
QStringList AutoDiscoveryViewModel::plainPasswordDevices() const
{
    QStringList macs;
    for (const auto& row : m_rows) {
        if (!row[AutoDiscoveryCheck].toBool())
            continue;
        const auto it = m_discoveredDevices.find(row[AutoDiscoveryMac].toString().toStdString());
        if (it != m_discoveredDevices.end() && !it->second.supportPasswordEncryption)
            macs << QString::fromStdString(it->first);
    }
    return macs;
}

void AutoDiscoveryViewModel::confirmPlainPassword(const QString& mac)
{
    m_plainPasswordConfirmed.insert(mac);
}

// Adds n to a dotted address, carrying as in base 256: a last part of 250 plus 10 is 260, which
// leaves 4 and adds 1 to the third part. A part that is not a number counts as 0.
QString AutoDiscoveryViewModel::calculateIp(const QString& startIp, int n)
{
    const QStringList parts = startIp.split('.');
    if (parts.size() != 4)
        return {}; // the dialog does not validate; a short address gets no range
    qint64 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = parts[i].toLongLong();
    p[3] += n;
    // The loop stops before the first part, which may therefore exceed 255; ipRangeFits tests for
    // just that.
    for (int i = 3; i > 0; --i) {
        if (p[i] > 255) {
            p[i - 1] += p[i] / 256;
            p[i] %= 256;
        }
    }
    const QString result = QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
    qDebug() << "calculateIp result" << result;
    return result;
}

bool AutoDiscoveryViewModel::ipRangeFits(const QString& startIp, int count)
{
    // Four dotted numbers of 0 to 255, and the last address of the range an
    // IPv4 address too (calculateIp does not limit the first part).
    if (!AddressInput::IsIPv4(startIp))
        return false;
    // The first device gets the start address itself, so five devices reach start plus 4. With 255
    // in all four parts, two devices would need a first part of 256, and the range is refused.
    return count <= 1 || calculateIp(startIp, count - 1).split(QLatin1Char('.')).value(0).toInt() <= 255;
}

// Runs `next` after the ticked devices that encrypt passwords have reported a current nonce, or
// when the discovery or the time limit ends. Whichever comes first takes the continuation out of
// m_afterNonce, so the others find nothing left to run.
void AutoDiscoveryViewModel::refreshNoncesThen(std::function<void()> next)
{
    m_nonceWanted.clear();
    for (const auto& row : m_rows) {
        if (!row[AutoDiscoveryCheck].toBool())
            continue;
        const auto it = m_discoveredDevices.find(row[AutoDiscoveryMac].toString().toStdString());
        if (it != m_discoveredDevices.end() && it->second.supportPasswordEncryption)
            m_nonceWanted.insert(it->first);
    }
    // With nothing to refresh, `next` runs inside this call, before it returns.
    if (m_nonceWanted.empty() || !m_backend.discover) {
        next();
        return;
    }
    // A continuation, not a wait: the GUI thread keeps running while the
    // discovery answers, and the timer bounds how long we wait for it.
    m_afterNonce = std::move(next);
    setScanningStatus(true);
    m_nonceTimer->start(m_timing.nonceWaitMs);
    QPointer<AutoDiscoveryViewModel> self(this);
    m_backend.discover(false, std::make_shared<Core::DiscoverDevicesRequest>(),
                       [self](const std::shared_ptr<ResponseBase>& response) {
                           if (!self || !self->m_afterNonce || !response)
                               return;
                           if (auto d = std::dynamic_pointer_cast<Core::DiscoverDevicesResponse>(response)) {
                               for (const auto& device : d->devices) {
                                   // The erase fails for a device not asked about and for one
                                   // already handled, so the first nonce received in this round is
                                   // the one kept.
                                   if (!self->m_nonceWanted.erase(device.macAddress))
                                       continue;
                                   auto it = self->m_discoveredDevices.find(device.macAddress);
                                   if (it != self->m_discoveredDevices.end())
                                       it->second.nonce = device.nonce;
                               }
                           }
                           if (self->m_nonceWanted.empty() || !response->isContinue) {
                               self->m_nonceTimer->stop();
                               self->setScanningStatus(false);
                               if (auto after = std::move(self->m_afterNonce))
                                   after();
                           }
                       });
}

// Checks the input, queues one job per ticked device and leaves the sending to sendNextIpSetting.
// The first failed check is the one reported, and then an earlier queue is left as it was.
void AutoDiscoveryViewModel::startIpSetting(bool dhcp, const QString& id, const QString& password, const QString& port,
                                            const QString& startIp, const QString& subnet, const QString& gateway)
{
    qDebug() << "Start to startIpSetting selected devices";
    // Nothing is sent unless every value is one as typed: a device must
    // never be given an empty, impossible or silently changed setting.
    QString refusal;
    // With DHCP just the port is checked, as the other fields are not sent. An empty gateway is
    // allowed with a fixed address.
    if (!AddressInput::IsPort(port))
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check port."));
    else if (!dhcp && !ipRangeFits(startIp, selectedRowCount()))
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check IP address."));
    else if (!dhcp && !AddressInput::IsSubnetMask(subnet))
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check the subnet mask."));
    else if (!dhcp && !gateway.isEmpty() && !AddressInput::IsIPv4(gateway))
        refusal = QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Please check the gateway."));
    if (!refusal.isEmpty()) {
        qDebug() << "startIpSetting refused:" << refusal << "start address" << startIp;
        emit ipSettingErrorMsg(translate(refusal));
        return;
    }
    m_ipTimer->stop();
    m_ipJobs.clear();
    m_ipDhcp = dhcp;
    // Holds what is the same for all devices of the run; MAC, nonce, device port and address are
    // added to a copy when each job is sent.
    m_ipTemplate = std::make_shared<Core::IpSettingDeviceRequest>();
    auto& t = m_ipTemplate->ipSetting;
    t.networkMode = dhcp ? 1 : 0;
    t.httpPort = port.toInt();
    t.subnetMask = dhcp ? std::string() : subnet.toStdString();
    t.gateway = dhcp ? std::string() : gateway.toStdString();
    t.id = id.toStdString();
    t.password = password.toStdString();
    int n = 0;
    for (const auto& row : m_rows) {
        if (!row[AutoDiscoveryCheck].toBool())
            continue;
        // Addresses follow the order of m_rows, not the order shown: the first ticked row gets the
        // start address, the third gets start plus 2. A ticked row whose device is no longer known
        // still uses up its number. With DHCP the value is not sent.
        const QString newIp = calculateIp(startIp, n++);
        const std::string mac = row[AutoDiscoveryMac].toString().toStdString();
        if (!m_discoveredDevices.count(mac))
            continue;
        m_ipJobs.push_back({mac, newIp});
    }
    // The timer starts when the nonces are in, so the first job goes out one spacing later.
    refreshNoncesThen([this] { m_ipTimer->start(m_timing.ipSettingSpacingMs); });
}

// Sends the front job of the queue. The device is looked up again by MAC, since the discovered
// devices may have changed since the job was queued.
void AutoDiscoveryViewModel::sendNextIpSetting()
{
    if (m_ipJobs.empty() || !m_ipTemplate)
        return;
    // A copy is needed, because erasing the front element would leave a reference to it pointing
    // at the next job or at nothing.
    const IpJob job = m_ipJobs.front();
    m_ipJobs.erase(m_ipJobs.begin());
    // The timer is started before the checks below can return, so a device that is skipped does
    // not hold up the rest of the queue.
    if (!m_ipJobs.empty())
        m_ipTimer->start(m_timing.ipSettingSpacingMs);
    const auto it = m_discoveredDevices.find(job.mac);
    if (it == m_discoveredDevices.end())
        return;
    const auto& device = it->second;
    const QString mac = QString::fromStdString(job.mac);
    if (!device.supportPasswordEncryption && !m_plainPasswordConfirmed.contains(mac)) {
        // This device would get the password in the clear, and the operator
        // did not agree to that for it: nothing is sent.
        setStatusByMac(job.mac, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "Plain password not confirmed")));
        return;
    }
    // Each device gets its own copy; filling in the template itself would change requests already
    // handed to the backend.
    auto request = std::make_shared<Core::IpSettingDeviceRequest>(*m_ipTemplate);
    auto& s = request->ipSetting;
    s.macAddress = job.mac;
    s.devicePort = device.devicePort;
    s.supportPasswordEncryption = device.supportPasswordEncryption;
    // Read at sending time, so it is the value refreshNoncesThen stored and not the one from the
    // original scan.
    s.nonce = device.supportPasswordEncryption ? device.nonce : std::string();
    if (!m_ipDhcp)
        s.ipAddress = job.newIp.toStdString();
    setStatusByMac(job.mac, QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "IpChanging")));
    if (!m_backend.ipSetting)
        return;
    QPointer<AutoDiscoveryViewModel> self(this);
    // Copied because m_ipDhcp may already belong to a later run when the reply arrives.
    const bool dhcp = m_ipDhcp;
    m_backend.ipSetting(request, [self, job, dhcp](const std::shared_ptr<ResponseBase>& response) {
        if (!self || !response)
            return;
        self->setStatusByMac(job.mac, StatusOf(response->errorCode));
        // After a failure the old address still holds, and with DHCP the new one is not known
        // here, so the address cell stays as it is.
        if (response->errorCode != ErrorCode::Success || dhcp)
            return;
        const int dataRow = self->dataRowOfMac(job.mac);
        self->setCellValue(dataRow, AutoDiscoveryIp, job.newIp);
        // A registered device is stored elsewhere under its old address, so its owner has to be
        // told of the new one.
        if (self->m_backend.isRegisteredMac && self->m_backend.isRegisteredMac(job.mac))
            emit self->deviceIpChangeNeed(QString::fromStdString(job.mac), job.newIp);
    });
}

// Sends the new password to each ticked device that is still known. The status is set before the
// request goes out, so a reply overwrites it and not the other way round; each reply finds its row
// by MAC.
void AutoDiscoveryViewModel::startInitPasswordSetting(const QString& password)
{
    qDebug() << "Start to InitPasswordSetting selected devices";
    QPointer<AutoDiscoveryViewModel> self(this);
    for (std::size_t dataRow = 0; dataRow < m_rows.size(); ++dataRow) {
        if (!m_rows[dataRow][AutoDiscoveryCheck].toBool())
            continue;
        setCellValue(static_cast<int>(dataRow), AutoDiscoveryStatus,
                     QStringLiteral(QT_TRANSLATE_NOOP("CorvaneLinguist", "InitDevicePasswordChanging")));
        const std::string mac = m_rows[dataRow][AutoDiscoveryMac].toString().toStdString();
        if (!m_discoveredDevices.count(mac) || !m_backend.initPassword)
            continue;
        auto request = std::make_shared<Core::InitDevicePasswordRequest>();
        request->macAddress = mac;
        request->password = password.toStdString();
        m_backend.initPassword(request, [self, mac](const std::shared_ptr<ResponseBase>& response) {
            if (self && response)
                self->setStatusByMac(mac, StatusOf(response->errorCode));
        });
    }
}

} // namespace Corvane::Viewer
