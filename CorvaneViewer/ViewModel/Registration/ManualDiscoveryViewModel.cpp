#include "ManualDiscoveryViewModel.h"

#include "ManualRegistrationInput.h"

#include <ErrorCodeText.h>
#include <Records/DeviceConnectResponse.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace Corvane::Viewer {

namespace {

constexpr int kHighlightRole = 256;
constexpr int kHoveredRole = 257;
constexpr int kColumnCount = 3;
constexpr int kRelayConnectedType = 4;

enum ConnectionType { StaticIpv4 = 0, P2p = 1, Url = 2, StaticIpv6 = 3, PartnerDdns = 4, PartnerSip = 5 };

// The four numbers of a dotted address; false unless there are exactly four.
bool ReadFourNumbers(const QString& text, int parts[4])
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\D(\\d+)\\D(\\d+)\\D(\\d+)$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 4; ++i)
        parts[i] = match.captured(i + 1).toInt();
    return true;
}

Core::DeviceConnectionInfo MakeInfo(int type, const std::string& host, int port, bool ssl, const std::string& user,
                                    const std::string& password, bool usageDtlsMode)
{
    Core::DeviceConnectionInfo info;
    info.connectionType = type;
    info.host = host;
    info.httpPort = static_cast<std::uint16_t>(port);
    info.isSSL = ssl;
    if (ssl)
        info.httpsPort = static_cast<std::uint16_t>(port);
    info.user = user;
    info.password = password;
    info.usageDtlsMode = usageDtlsMode;
    return info;
}

} // namespace

ManualDiscoveryViewModel::ManualDiscoveryViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    m_backend = RegistrationBackend::FromCoreServiceManager(this);
    qDebug() << "ManualDiscoveryViewModel::ManualDiscoveryViewModel()";
}

ManualDiscoveryViewModel::ManualDiscoveryViewModel(RegistrationBackend backend, QObject* parent)
    : QAbstractTableModel(parent)
    , m_backend(std::move(backend))
{
}

ManualDiscoveryViewModel::~ManualDiscoveryViewModel() = default;

ManualDiscoveryViewModel* ManualDiscoveryViewModel::Shared()
{
    static ManualDiscoveryViewModel* instance = new ManualDiscoveryViewModel(qApp);
    return instance;
}

int ManualDiscoveryViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int ManualDiscoveryViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ManualDiscoveryViewModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row(), column = index.column();
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        const QVariant& cell = m_data[static_cast<std::size_t>(m_index[static_cast<std::size_t>(row)])]
                                   .cells[static_cast<std::size_t>(column)];
        return cell.isNull() ? QVariant(QString()) : cell;
    }
    if (role == kHighlightRole)
        return m_selection.isHighlighted(row);
    return {}; // no hovered row on this page
}

QHash<int, QByteArray> ManualDiscoveryViewModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {kHighlightRole, "highlightRole"}, {kHoveredRole, "hoveredRole"}};
}

QString ManualDiscoveryViewModel::translate(const QVariant& text) const
{
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

QString ManualDiscoveryViewModel::checkInput(const QString& type, const QString& id, const QString& password,
                                            const QString& address, const QString& endIp, const QString& port,
                                            bool partnerByMac) const
{
    const QString error = CheckManualRegistrationInput({type, id, password, address, endIp, port, partnerByMac});
    return error.isEmpty() ? QString() : translate(error);
}

void ManualDiscoveryViewModel::clearTable()
{
    beginResetModel();
    m_data.clear();
    m_index.clear();
    m_selection.clear();
    endResetModel();
}

void ManualDiscoveryViewModel::reset()
{
    qDebug() << "ManualDiscoveryViewModel::reset()";
    ++m_run; // replies still on their way belong to rows that are gone
    clearTable();
}

void ManualDiscoveryViewModel::cancelRegister()
{
    qDebug() << "Cancel to register";
}

void ManualDiscoveryViewModel::startRegister(const QString& type, const QString& id, const QString& password,
                                             const QString& host, const QString& endIP, const QString& port,
                                             bool usageDtlsMode)
{
    const std::string user = id.trimmed().toStdString();
    const std::string secret = password.trimmed().toStdString();
    QString address = host.trimmed();
    bool numeric = false;
    const uint parsedPort = port.toUInt(&numeric);
    const int portNumber = numeric && parsedPort <= 65535 ? static_cast<int>(parsedPort) : 0;

    ++m_run;
    clearTable();

    auto one = [&](int connectionType, bool ssl, bool dtls) {
        registerList({MakeInfo(connectionType, address.toStdString(), portNumber, ssl, user, secret, dtls)},
                     portNumber);
    };
    if (type == QLatin1String("IPv4") || type == QLatin1String("IPv4+SSL")) {
        const bool ssl = type == QLatin1String("IPv4+SSL");
        int start[4] = {}, end[4] = {};
        if (QHostAddress(address).isNull() || QHostAddress(endIP).isNull() || !ReadFourNumbers(address, start)
            || !ReadFourNumbers(endIP, end)) {
            qDebug() << "ipValidateCheck fail startIP=" << address << "endIP=" << endIP;
            emit registerErrorMsg(translate(QStringLiteral("Please check IP address.")));
            return;
        }
        std::vector<Core::DeviceConnectionInfo> list;
        for (int n = start[3]; n <= end[3] && list.size() < 256; ++n) {
            const QString each = QStringLiteral("%1.%2.%3.%4").arg(end[0]).arg(end[1]).arg(end[2]).arg(n);
            list.push_back(MakeInfo(StaticIpv4, each.toStdString(), portNumber, ssl, user, secret, true));
        }
        registerList(list, portNumber);
    } else if (type == QLatin1String("IPv6") || type == QLatin1String("IPv6+SSL")) {
        one(StaticIpv6, type == QLatin1String("IPv6+SSL"), true);
    } else if (type == QLatin1String("DDNS/SIP")) {
        // Upper-case ASCII letters only.
        QString upper;
        for (const QChar c : address)
            upper += (c >= 'a' && c <= 'z') ? c.toUpper() : c;
        address = upper;
        one(PartnerDdns, false, usageDtlsMode);
    } else if (type == QLatin1String("DDNS/P2P")) {
        one(P2p, false, usageDtlsMode);
    } else {
        const bool nonAscii =
            std::any_of(address.begin(), address.end(), [](const QChar c) { return c.unicode() > 0x7F; });
        if (nonAscii) {
            emit registerErrorMsg(translate(QStringLiteral("Please check the URL.")));
            return;
        }
        one(Url, type == QLatin1String("URL+SSL"), usageDtlsMode);
    }
}

std::shared_ptr<Core::AddDeviceRequest> ManualDiscoveryViewModel::makeRequest(const Core::DeviceConnectionInfo& info) const
{
    auto request = std::make_shared<Core::AddDeviceRequest>();
    request->deviceID = m_backend.newUuid ? m_backend.newUuid() : std::string();
    auto& c = request->connectionInfo;
    c.connectionType = info.connectionType;
    c.host = info.host;
    c.httpPort = info.httpPort;
    c.isSSL = info.isSSL;
    c.usageDtlsMode = info.usageDtlsMode;
    c.user = info.user;
    c.password = info.password;
    if (info.isSSL)
        c.httpsPort = info.httpsPort;
    return request;
}

void ManualDiscoveryViewModel::registerList(const std::vector<Core::DeviceConnectionInfo>& list, int port)
{
    m_registerCount = 0;
    m_completedCount = 0;
    m_registerSuccess = true;
    if (list.empty())
        return;
    std::vector<std::shared_ptr<Core::AddDeviceRequest>> requests;
    beginResetModel();
    for (const auto& info : list) {
        auto request = makeRequest(info);
        Row row;
        row.cells = {QString::fromStdString(info.host),
                     info.connectionType == P2p ? QVariant(QString()) : QVariant(port),
                     QStringLiteral("Registering")};
        row.requestId = request->deviceID;
        m_index.push_back(static_cast<int>(m_data.size()));
        m_data.push_back(std::move(row));
        requests.push_back(std::move(request));
    }
    endResetModel();

    const auto run = m_run;
    QPointer<ManualDiscoveryViewModel> self(this);
    bool sent = false;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto& info = list[k];
        if ((info.connectionType == StaticIpv4 || info.connectionType == StaticIpv6) && m_backend.isRegisteredAddress
            && m_backend.isRegisteredAddress(info.host, port)) {
            setCell(static_cast<int>(k), ManualRegisterStatus, translate(QStringLiteral("Already Registered")));
            continue;
        }
        if (!sent)
            emit deviceRegistering();
        sent = true;
        ++m_registerCount;
        const std::string requestId = requests[k]->deviceID;
        if (m_backend.addDevice)
            m_backend.addDevice(requests[k], [self, run, requestId](const std::shared_ptr<ResponseBase>& response) {
                if (self)
                    self->onReply(run, requestId, response);
            });
    }
}

void ManualDiscoveryViewModel::onReply(std::uint64_t run, const std::string& requestId,
                                       const std::shared_ptr<ResponseBase>& response)
{
    // A reply of a registration the table no longer shows changes nothing.
    if (run != m_run || !response)
        return;
    const auto it = std::find_if(m_data.begin(), m_data.end(),
                                 [&](const Row& row) { return !requestId.empty() && row.requestId == requestId; });
    if (it == m_data.end())
        return;
    const int dataRow = static_cast<int>(it - m_data.begin());
    if (response->errorCode != ErrorCode::Success) {
        setCell(dataRow, ManualRegisterStatus, translate(QString::fromStdString(ErrorCodeToString(response->errorCode))));
        m_registerSuccess = false;
    } else {
        setCell(dataRow, ManualRegisterStatus, translate(QStringLiteral("Success")));
    }
    ++m_completedCount;
    if (m_completedCount == m_registerCount)
        emit deviceRegisterCompleted(m_registerSuccess);
    const auto connect = std::dynamic_pointer_cast<Core::DeviceConnectResponse>(response);
    if (response->errorCode == ErrorCode::Success && connect
        && connect->device.connectionInfo.connectedType == kRelayConnectedType)
        emit connectFailDeviceRelayModeManual();
}

bool ManualDiscoveryViewModel::setCell(int dataRow, int column, const QVariant& value)
{
    if (dataRow < 0 || dataRow >= static_cast<int>(m_data.size()))
        return false;
    m_data[static_cast<std::size_t>(dataRow)].cells[static_cast<std::size_t>(column)] = value;
    const auto it = std::find(m_index.begin(), m_index.end(), dataRow);
    const int viewRow = it == m_index.end() ? 0 : static_cast<int>(it - m_index.begin());
    emit dataChanged(index(viewRow, column), index(viewRow, column), {Qt::DisplayRole});
    return true;
}

void ManualDiscoveryViewModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kColumnCount)
        return;
    std::vector<int> scratch(m_data.size());
    std::iota(scratch.begin(), scratch.end(), 0);
    std::sort(scratch.begin(), scratch.end(), [&](int a, int b) {
        const int c = QString::compare(m_data[static_cast<std::size_t>(a)].cells[static_cast<std::size_t>(column)].toString(),
                                       m_data[static_cast<std::size_t>(b)].cells[static_cast<std::size_t>(column)].toString(),
                                       Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    beginResetModel();
    m_index = std::move(scratch);
    endResetModel();
}

void ManualDiscoveryViewModel::setHighlightRow(int rowNum, int modifiers)
{
    const auto change = m_selection.setHighlightRow(rowNum, modifiers, rowCount());
    if (!change.changed)
        return;
    emit highlightRowChanged();
    if (change.hasRange())
        emit dataChanged(index(change.first, 0), index(change.last, kColumnCount - 1), {kHighlightRole});
}

void ManualDiscoveryViewModel::startP2pRegister(const QString& productId, const QString& id, const QString& password,
                                                bool usageDtlsMode)
{
    emit monitoringPageRegistering(true);
    auto request = makeRequest(MakeInfo(P2p, productId.trimmed().toStdString(), 80, false, id.trimmed().toStdString(),
                                        password.trimmed().toStdString(), usageDtlsMode));
    sendSingle(request, true);
}

void ManualDiscoveryViewModel::startZ4Register(const QString& productId, const QString& id, const QString& password,
                                               bool isSIP)
{
    emit monitoringPageRegistering(true);
    QString host = productId.trimmed();
    if (!isSIP) {
        QString upper;
        for (const QChar c : host)
            upper += (c >= 'a' && c <= 'z') ? c.toUpper() : c;
        host = upper;
    }
    auto request = makeRequest(MakeInfo(isSIP ? PartnerSip : PartnerDdns, host.toStdString(), 80, false,
                                        id.trimmed().toStdString(), password.trimmed().toStdString(), true));
    sendSingle(request, false);
}

void ManualDiscoveryViewModel::sendSingle(const std::shared_ptr<Core::AddDeviceRequest>& request, bool warnRelay)
{
    // Every registration that said it started also says it ended, so the
    // monitoring view's indicator never stays on: a request that cannot be
    // sent or gets no answer is a failed one.
    auto fail = [this](ErrorCode code) {
        emit connectFailDevice(QString::fromStdString(ErrorCodeToString(code)));
        emit monitoringPageRegistering(false);
    };
    if (!m_backend.addDevice) {
        fail(ErrorCode::NoResponse);
        return;
    }
    QPointer<ManualDiscoveryViewModel> self(this);
    m_backend.addDevice(request, [self, warnRelay](const std::shared_ptr<ResponseBase>& response) {
        if (!self)
            return;
        const ErrorCode code = response ? response->errorCode : ErrorCode::NoResponse;
        const auto connect = std::dynamic_pointer_cast<Core::DeviceConnectResponse>(response);
        if (code != ErrorCode::Success)
            emit self->connectFailDevice(QString::fromStdString(ErrorCodeToString(code)));
        else if (warnRelay && connect && connect->device.connectionInfo.connectedType == kRelayConnectedType)
            emit self->connectFailDeviceRelayMode();
        emit self->monitoringPageRegistering(false);
    });
}

} // namespace Corvane::Viewer
