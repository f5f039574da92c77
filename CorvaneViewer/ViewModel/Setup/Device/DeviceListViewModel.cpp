/*
 * Fills a device panel from cached records and turns the operator's changes into asynchronous core
 * requests. selectDevices keeps the ids it finds in the cache in m_deviceGuidList, and the methods
 * that change, rename or delete devices work on that list, so a selection has to come first.
 * Changes are made on copies of cached records and sent to the core, whose replies arrive later in
 * lambdas that report through signals or start the next step. A changed address or account follows
 * the order disconnect, save, connect. A device status event runs the selection again, so the
 * panel follows the cache.
 */
#include "DeviceListViewModel.h"

#include <SerialNumber.h>

#include <ErrorCodeText.h>
#include <Events/DeviceCredentialRemovedEvent.h>
#include <Interfaces/ICoreService.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/DeviceConnectRequests.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Requests/ServiceDeviceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <Responses/ServiceDeviceResponses.h>
#include <Utility/AddressInput.h>
#include <Utility/VersionManager.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>
#include <QtGlobal>
#include <QtQml>

#include <memory>
#include <set>

namespace Corvane::Viewer {

using Corvane::Core::Device;
using Corvane::Core::ICoreService;

namespace {

// Compared with EventTypeId() in onCoreEvent; events with other numbers are ignored there.
constexpr int kDeviceStatusEvent = 1;
constexpr int kDeviceCredentialRemovedEvent = 10;
// These six values are stored in a record's connectionType. They are numbered differently from
// DeviceIpType: 2 is a URL here but plain IPv6 there, so the two must go through ConnectionOf and
// IpTypeOf and never be assigned directly.
constexpr int kConnectionStatic = 0;
constexpr int kConnectionDdnsP2p = 1;
constexpr int kConnectionUrl = 2;
constexpr int kConnectionIpv6 = 3;
constexpr int kConnectionPartnerDdns = 4;
constexpr int kConnectionPartnerSip = 5;
constexpr int kRecorder = 2;

// Connection type and SSL flag written for an address type.
void ConnectionOf(int ipType, int& connectionType, bool& ssl)
{
    // The cases are the DeviceIpType values. From 0 to 5 the odd ones are the SSL variants, so 3
    // gives kConnectionIpv6 with ssl true, and 4 gives kConnectionUrl with ssl false.
    switch (ipType) {
    case 0: connectionType = kConnectionStatic; ssl = false; break;
    case 1: connectionType = kConnectionStatic; ssl = true; break;
    case 2: connectionType = kConnectionIpv6; ssl = false; break;
    case 3: connectionType = kConnectionIpv6; ssl = true; break;
    case 4: connectionType = kConnectionUrl; ssl = false; break;
    case 5: connectionType = kConnectionUrl; ssl = true; break;
    // A partner device stays the partner's: saved as DDNS/P2P it would be
    // looked up in the wrong directory and never connect again.
    case 7: connectionType = kConnectionPartnerDdns; ssl = false; break;
    case 8: connectionType = kConnectionPartnerSip; ssl = false; break;
    // Takes 6 (DeviceDdnsP2p) and also any number outside the enum, so both outputs are set for
    // every input.
    default: connectionType = kConnectionDdnsP2p; ssl = false; break;
    }
}

int PortInEffect(const Core::DeviceConnectionInfo& info)
{
    // A record holds both ports at once and the SSL flag picks the one in use. Code that shows,
    // compares or links to a port should ask here rather than read one field.
    return info.isSSL ? info.httpsPort : info.httpPort;
}

// The certificate check's results the panel shows, looked up by value.
[[maybe_unused]] constexpr const char* kCertificateResults[] = {
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Self Signed Certificate"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Unknown Certificate"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Device Certificate expired"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Invalid Jzb Device Certificate chain"),
    QT_TRANSLATE_NOOP("CorvaneLinguist", "Jzb device certified"),
};

} // namespace

// Delegates to the constructor below with the shared manager; passing a manager directly lets the
// panel run on another one, or on none.
DeviceListViewModel::DeviceListViewModel(QObject* parent)
    : DeviceListViewModel(QCoreServiceManager::Instance(), parent)
{
}

DeviceListViewModel::DeviceListViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
{
    // The address types are reachable from "Corvane.Define" as well.
    static const bool registered = [] {
        // The initializer of a function-local static runs once per process, so creating several
        // panels registers the type a single time.
        qmlRegisterType<DeviceListViewModel>("Corvane.Define", 1, 0, "DeviceIpType");
        return true;
    }();
    // Gives the fields their empty-panel values, such as "-" for the model, before the first
    // selection and before core events are connected.
    Q_UNUSED(registered)
    reset();
    // A null manager is accepted: the panel then stays empty and the requests return early.
    // m_bridge is a QPointer, so it also turns null if the manager is destroyed first.
    if (bridge)
        connect(bridge, &QCoreServiceManager::coreServiceEventTriggered, this, &DeviceListViewModel::onCoreEvent);
}

// Common setter behind the properties. T is deduced from both field and value, so the two must
// have exactly the same type. The template is defined in this source file, so it can be used just
// here.
template <class T>
void DeviceListViewModel::assign(T& field, const T& value, void (DeviceListViewModel::*signal)())
{
    // An unchanged value sends no signal, which keeps QML bindings from being evaluated again for
    // nothing and stops two-way bindings from looping.
    if (field == value)
        return;
    // The field is stored before the signal goes out, because a handler that reads the property
    // must already get the new value.
    field = value;
    emit(this->*signal)();
}

QString DeviceListViewModel::deviceCertResult() const
{
    // A connected device may have an empty result in its record; it is shown as "-", the same as
    // for a device that is not connected.
    return m_deviceCertResult.isEmpty() ? QStringLiteral("-") : m_deviceCertResult;
}

void DeviceListViewModel::setSerialNumber(const QString& value) { assign(m_serialNumber, value, &DeviceListViewModel::serialNumberChanged); }
void DeviceListViewModel::setHost(const QString& value) { assign(m_host, value, &DeviceListViewModel::hostChanged); }
void DeviceListViewModel::setId(const QString& value) { assign(m_id, value, &DeviceListViewModel::idChanged); }
void DeviceListViewModel::setPassword(const QString& value) { assign(m_password, value, &DeviceListViewModel::passwordChanged); }
void DeviceListViewModel::setIpType(DeviceIpType value) { assign(m_ipType, value, &DeviceListViewModel::ipTypeChanged); }
void DeviceListViewModel::setPort(int value) { assign(m_port, value, &DeviceListViewModel::portChanged); }
void DeviceListViewModel::setStreamingProtocol(int value) { assign(m_streamingProtocol, value, &DeviceListViewModel::streamingProtocolChanged); }
void DeviceListViewModel::setConnection(bool value) { assign(m_connection, value, &DeviceListViewModel::connectionChanged); }
void DeviceListViewModel::setDtls(bool value) { assign(m_dtls, value, &DeviceListViewModel::dtlsChanged); }
void DeviceListViewModel::setDeviceName(const QString& value) { assign(m_deviceName, value, &DeviceListViewModel::deviceNameChanged); }

void DeviceListViewModel::setUrls(const QString& url, const QString& url2)
{
    // Each address notifies separately, so a change of one does not disturb bindings on the other.
    assign(m_url, url, &DeviceListViewModel::urlChanged);
    assign(m_url2, url2, &DeviceListViewModel::url2Changed);
}

void DeviceListViewModel::reset()
{
    // Read-only details fall back to a dash, while the name and the fields the operator can type
    // in become empty.
    const QString dash = QStringLiteral("-");
    assign(m_deviceGuid, dash, &DeviceListViewModel::deviceGuidChanged);
    setDeviceName(QString());
    assign(m_model, dash, &DeviceListViewModel::modelChanged);
    assign(m_version, dash, &DeviceListViewModel::versionChanged);
    assign(m_macAddress, dash, &DeviceListViewModel::macAddressChanged);
    setSerialNumber(QString());
    assign(m_deviceCertResult, dash, &DeviceListViewModel::deviceCertResultChanged);
    assign(m_connectedType, dash, &DeviceListViewModel::connectedTypeChanged);
    setHost(QString());
    setId(QString());
    setPassword(QString());
    setIpType(DeviceStaticIp);
    setPort(80);
    setStreamingProtocol(0);
    setConnection(false);
    setDtls(false);
    // Any reference to m_deviceGuidList that a caller passed along is empty from here on; see the
    // copy made in onCoreEvent.
    m_deviceGuidList.clear();
}

QString DeviceListViewModel::translate(const QVariant& text) const
{
    // The text itself is the lookup key in the "CorvaneLinguist" context and comes back unchanged
    // when no translation is loaded. The temporary UTF-8 buffer lives until the end of the full
    // expression, so the pointer is valid during the call.
    return QCoreApplication::translate("CorvaneLinguist", text.toString().toUtf8().constData());
}

QString DeviceListViewModel::ConnectedTypeText(int connectedType)
{
    // The connected type uses its own numbering, apart from connectionType: 3 is P2P here, while
    // IpTypeOf reads 3 as IPv6. Unlisted numbers, 0 included, are shown as static IPv4.
    switch (connectedType) {
    case 1: return QStringLiteral("CorvaneDDNS");
    case 2: return QStringLiteral("HttpUrl");
    case 3: return QStringLiteral("P2P");
    case 4: return QStringLiteral("P2P(RELAY)");
    case 5: return QStringLiteral("StaticIPv6");
    case 6: return QStringLiteral("Z4 DDNS");
    case 7: return QStringLiteral("Z4 SIP");
    case 8: return QStringLiteral("Z4 SIP(RELAY)");
    default: return QStringLiteral("StaticIPv4");
    }
}

DeviceListViewModel::DeviceIpType DeviceListViewModel::IpTypeOf(int connectionType, bool ssl)
{
    // Reverse of ConnectionOf for the known types: address type 3 is stored as type 3 with SSL and
    // comes back as DeviceStaticIpv6SSL. The directory types 1, 4 and 5 have no SSL variant, so
    // the flag is ignored for them. An unknown stored type shows as plain static IP, whereas
    // ConnectionOf sends unknown input to DDNS/P2P.
    switch (connectionType) {
    case 0: return ssl ? DeviceStaticIpSSL : DeviceStaticIp;
    case 1: return DeviceDdnsP2p;
    case 2: return ssl ? DeviceUrlSSL : DeviceUrl;
    case 3: return ssl ? DeviceStaticIpv6SSL : DeviceStaticIpv6;
    case 4: return DeviceZ4Ddns;
    case 5: return DeviceZ4Sip;
    default: return DeviceStaticIp;
    }
}

QString DeviceListViewModel::MakeUrl(int connectedType, bool webSocket, const QString& address, int port, bool ssl,
                                     int deviceType, bool partnerEdition, const QString& mac)
{
    // Types 3 and 4 are the direct and the relayed P2P connection, and for both the address
    // argument is ignored.
    const bool p2p = connectedType == 3 || connectedType == 4;
    QString host = p2p ? QStringLiteral("localhost") : address;
    // An IPv6 address stands in brackets in a URL.
    if (!p2p && host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString url = (ssl ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    // The port is left out only when it is the default of the scheme in use: SSL on 443 adds
    // nothing, but SSL on 80 adds ":80".
    if (port != (ssl ? 443 : 80))
        url += QLatin1Char(':') + QString::number(port);
    // The partner edition is tested first, so its path wins even for a recorder with web socket
    // support. The colons are taken out of a copy of the MAC, turning "AA:BB" into "AABB". A
    // device matching neither branch gets the bare address.
    if (partnerEdition)
        url += QStringLiteral("/index.php?MAC=") + QString(mac).remove(QLatin1Char(':')) + QStringLiteral("/setup/");
    else if (deviceType == kRecorder && webSocket)
        url += QStringLiteral("/uwa/#/setup");
    return url;
}

bool DeviceListViewModel::IsIpLiteral(const QString& text)
{
    // Dotted IPv4 with all four numbers (the resolver's short forms such as
    // "10.0.0" are not addresses an operator means), or IPv6.
    return AddressInput::IsIPv4(text) || AddressInput::IsIPv6(text);
}

bool DeviceListViewModel::IsAcceptableUrl(const QString& text)
{
    // ASCII only, and no account written into the address: it would be
    // stored and shown in the clear, and the account has its own fields.
    return AddressInput::IsDeviceUrl(text);
}

void DeviceListViewModel::selectDevices(const QStringList& deviceIdList)
{
    // Clears m_deviceGuidList and returns the fields to their empty values, so nothing from the
    // earlier device shows through when several devices or none are selected. deviceIdList must
    // therefore not refer to m_deviceGuidList itself.
    reset();
    m_deviceGuidList.clear();
    // Without a manager or database the list stays empty, and the call ends with just the count
    // signal.
    QCoreServiceDatabase* db = m_bridge ? m_bridge->DB().data() : nullptr;
    if (db) {
        for (const QString& id : deviceIdList) {
            Device found;
            // Duplicates and ids missing from the cache are dropped and the order is kept. With
            // "b" unknown, the input a, b, a leaves just a, which then counts as a single
            // selection.
            if (!m_deviceGuidList.contains(id) && db->FindDevice(id.toStdString(), found))
                m_deviceGuidList.append(id);
        }
    }
    // A filled list implies that db is not null, since ids are appended only after a successful
    // lookup; the lookup below relies on that.
    if (!m_deviceGuidList.isEmpty()) {
        assign(m_deviceGuid, m_deviceGuidList.first(), &DeviceListViewModel::deviceGuidChanged);
        // Details are read for a single device. For more, the name becomes a count such as "3
        // devices" and the other details keep their reset values, while m_deviceGuid still names
        // the first one.
        if (m_deviceGuidList.size() == 1) {
            Device device;
            if (db->FindDevice(m_deviceGuid.toStdString(), device))
                readDevice(device);
        } else {
            setDeviceName(QString::number(m_deviceGuidList.size()) + QStringLiteral(" devices"));
        }
        emit deviceGuidListChanged();
    }
    // Sent for an empty selection too, so the view learns that nothing is selected.
    emit deviceCountChanged();
}

void DeviceListViewModel::readDevice(const Device& device)
{
    // Copies one record into the panel's fields. It serves both a new selection and a finished
    // save, and leaves m_deviceGuid and the selection list alone.
    const auto& info = device.connectionInfo;
    setDeviceName(QString::fromStdString(device.name));
    assign(m_model, QString::fromStdString(device.modelName), &DeviceListViewModel::modelChanged);
    // The separators go first, because both the shown MAC and the serial number conversion use the
    // form without colons.
    const QString mac = QString::fromStdString(device.macAddress).remove(QLatin1Char(':'));
    assign(m_macAddress, mac, &DeviceListViewModel::macAddressChanged);
    setSerialNumber(ConvertMacToSerial(mac));

    Core::DeviceStatus status;
    // A device with no status entry, or with a status other than 4 or 5, counts as not connected.
    // Its connected type, firmware version and certificate result then show a dash, even if the
    // record still holds values.
    const bool connected = m_bridge->DB()->FindDeviceStatus(device.deviceID, status)
                           && (status.status == 4 || status.status == 5);
    const QString dash = QStringLiteral("-");
    assign(m_connectedType, connected ? ConnectedTypeText(info.connectedType) : dash,
           &DeviceListViewModel::connectedTypeChanged);
    assign(m_version, connected ? QString::fromStdString(device.firmwareVersion) : dash,
           &DeviceListViewModel::versionChanged);
    assign(m_deviceCertResult, connected ? QString::fromStdString(device.deviceCertificateResult) : dash,
           &DeviceListViewModel::deviceCertResultChanged);

    // An IPv6 host may be stored with brackets, since changeConnectInfo saves it as typed. The
    // field shows it without them: "[x]" becomes "x". The search for the closing bracket starts
    // where the opening one was removed.
    QString host = QString::fromStdString(info.host);
    if (info.connectionType == kConnectionIpv6) {
        const int open = host.indexOf(QLatin1Char('['));
        if (open >= 0) {
            host.remove(open, 1);
            const int close = host.indexOf(QLatin1Char(']'), open);
            if (close >= 0)
                host.remove(close, 1);
        }
    }
    setHost(host);
    setId(QString::fromStdString(info.user));
    // The stored password stays in C++: the web page's login is answered
    // there, and an account change takes what the operator types.
    setPassword(QString());
    setIpType(IpTypeOf(info.connectionType, info.isSSL));
    setStreamingProtocol(info.mediaProtocolType);
    setPort(PortInEffect(info));
    setConnection(info.use);
    assign(m_supportWebSocket, device.websocketSupported, &DeviceListViewModel::supportWebSocketChanged);
    setDtls(info.usageDtlsMode);

    // The web link prefers the record's ip and falls back to the configured host when ip is empty.
    // For P2P, MakeUrl replaces either one.
    QString address = QString::fromStdString(info.ip);
    if (address.isEmpty())
        address = QString::fromStdString(info.host);
    const bool partner = Corvane::VersionManager::Instance()->z4Support() != 0;
    const QString deviceMac = QString::fromStdString(device.macAddress);
    // The second address is built as if the device had no web socket support. The two therefore
    // differ only for a recorder with web socket support outside the partner edition, where the
    // first carries the application path.
    setUrls(MakeUrl(info.connectedType, device.websocketSupported, address, PortInEffect(info), info.isSSL,
                    device.deviceType, partner, deviceMac),
            MakeUrl(info.connectedType, false, address, PortInEffect(info), info.isSSL, device.deviceType, partner,
                    deviceMac));
}

bool DeviceListViewModel::isSameConnectInfo(const Device& device, bool connection, int mediaProtocol,
                                            const QString& ip, int connectionType, bool ssl, int port) const
{
    // Compares a stored record with the values from the panel; the answer decides whether
    // changeConnectInfo has to disconnect and connect again. Host names are compared without
    // regard to case, so a change of case alone forces no new connection.
    const auto& info = device.connectionInfo;
    if (info.use != connection || info.mediaProtocolType != mediaProtocol
        || QString::fromStdString(info.host).compare(ip, Qt::CaseInsensitive) != 0)
        return false;
    // For a record of a directory type (DDNS/P2P or either partner type) the comparison ends with
    // the use flag, protocol and host. Its ports are not operator settings, as changeConnectInfo
    // does not write them for these types.
    if (info.connectionType == kConnectionDdnsP2p || info.connectionType > kConnectionIpv6)
        return true;
    return info.connectionType == connectionType && info.isSSL == ssl && PortInEffect(info) == port;
}

void DeviceListViewModel::changeConnectInfo(bool connection, int ipType, int streamingType, int port,
                                            const QString& ip, const QString& deviceName, bool dtls)
{
    // Protocols outside 0 to 3 are stored as 0, so 7 becomes 0.
    const int mediaProtocol = (streamingType >= 0 && streamingType <= 3) ? streamingType : 0;
    int connectionType = kConnectionStatic;
    bool ssl = false;
    ConnectionOf(ipType, connectionType, ssl);

    // The address and port are used as typed or not at all.
    if (ipType == 0 || ipType == 1) {
        if (!AddressInput::IsIPv4(ip)) {
            emit changeErrorMessage(translate(QStringLiteral("Please check IP address.")));
            return;
        }
    } else if (ipType == 2 || ipType == 3) {
        // The brackets are removed for the check only. The address is saved as typed, and
        // readDevice strips them again for display.
        const QString bare = ip.startsWith(QLatin1Char('[')) && ip.endsWith(QLatin1Char(']')) ? ip.mid(1, ip.size() - 2) : ip;
        if (!AddressInput::IsIPv6(bare)) {
            emit changeErrorMessage(translate(QStringLiteral("Please check IP address.")));
            return;
        }
    } else if (ipType == 4 || ipType == 5) {
        if (!IsAcceptableUrl(ip)) {
            emit changeErrorMessage(translate(QStringLiteral("Please check the URL.")));
            return;
        }
    }
    // Address types 6 to 8 have no port to enter, and with several devices selected no port is
    // written, so neither case is checked. The range test also guarantees that the casts to 16
    // bits below lose nothing.
    const bool hasPort = ipType >= 0 && ipType <= 5;
    if (hasPort && m_deviceGuidList.size() == 1 && (port < 1 || port > 65535)) {
        emit changeErrorMessage(translate(QStringLiteral("Please check port.")));
        return;
    }
    // Tested after the input checks, so the operator hears about bad input even without a manager.
    if (!m_bridge)
        return;

    std::vector<Device> changed;
    bool same = true;
    const bool single = m_deviceGuidList.size() == 1;
    for (const QString& id : m_deviceGuidList) {
        // A local copy is edited and sent; the cached record is not changed from here. Devices
        // that have left the cache since the selection are skipped.
        Device device;
        if (!m_bridge->DB()->FindDevice(id.toStdString(), device))
            continue;
        // Has to run before the assignments below. Afterwards the copy would hold the new values
        // and the comparison would find no difference.
        same = isSameConnectInfo(device, connection, mediaProtocol, ip, connectionType, ssl, port);
        auto& info = device.connectionInfo;
        info.use = connection;
        info.mediaProtocolType = mediaProtocol;
        info.usageDtlsMode = dtls;
        // Name, address, type and SSL belong to one device. With several selected, just the use
        // flag, protocol and DTLS setting are written, because otherwise all of them would end up
        // with one address.
        if (single) {
            info.connectionType = connectionType;
            info.isSSL = ssl;
            info.host = ip.toStdString();
            device.name = deviceName.toStdString();
            // Devices found through a directory keep their ports: the
            // directory names them at every connect.
            if (connectionType != kConnectionDdnsP2p && connectionType != kConnectionPartnerDdns
                && connectionType != kConnectionPartnerSip) {
                // Only the port of the chosen scheme is written. Saving SSL with 8443 sets
                // httpsPort and leaves httpPort as it was, so switching back later finds the old
                // value.
                if (ssl)
                    info.httpsPort = static_cast<std::uint16_t>(port);
                else
                    info.httpPort = static_cast<std::uint16_t>(port);
            }
        }
        changed.push_back(std::move(device));
    }
    // disconnectDevices picks devices by the use flag in the cache, so it is called before the
    // update is sent. If the new record had already turned the flag off, a connected device would
    // be passed over.
    if (!same)
        disconnectDevices();
    if (changed.empty())
        return;
    auto request = std::make_shared<Core::UpdateDevicesRequest>();
    request->devices = std::move(changed);
    // The count comes from the request, since changed has been moved from.
    CLOG_INFO(Corvane::LogTag::None, "DeviceListViewModel::changeConnectInfo {} device(s), connection changed: {}",
              request->devices.size(), !same);
    // The reply arrives after this method has returned, so the lambda holds its own copy of same.
    m_bridge->RequestToCoreService(&ICoreService::UpdateDevices, this, request,
                                   [this, same](const QCoreServiceReplyPtr& reply) {
                                       if (!reply->isSuccess()) {
                                           emit resultMessage(false, translate(QStringLiteral("Failed")));
                                           return;
                                       }
                                       auto saved = reply->As<Core::UpdateDevicesResponse>();
                                       // The panel shows what was saved at once (its web page
                                       // link opens the new address), not only once the
                                       // device's status next changes.
                                       if (saved)
                                           showSaved(saved->devices);
                                       // With unchanged connection settings the save is the whole
                                       // job and is reported here. Otherwise the outcome is
                                       // reported by the connect replies.
                                       if (same) {
                                           emit resultMessage(true, translate(QStringLiteral("Success")));
                                           return;
                                       }
                                       // A reply without the expected body gives an empty list, so
                                       // no connect request is sent.
                                       connectDevices(saved ? saved->devices : std::vector<Device>());
                                   });
}

void DeviceListViewModel::showSaved(const std::vector<Device>& devices)
{
    // With several devices selected the panel shows a count, which the details of one device must
    // not overwrite.
    if (m_deviceGuidList.size() != 1)
        return;
    // The operator may have selected another device while the save was running, so a saved record
    // is shown only if it is still the selected one.
    for (const Device& device : devices)
        if (QString::fromStdString(device.deviceID) == m_deviceGuid)
            readDevice(device);
}

void DeviceListViewModel::connectDevices(const std::vector<Device>& devices)
{
    for (const Device& device : devices) {
        // Devices switched off by the operator stay disconnected. The others get one request each,
        // so a change to several devices brings one result message per connected device.
        if (!device.connectionInfo.use)
            continue;
        auto request = std::make_shared<Corvane::Device::DeviceConnectRequest>();
        request->deviceID = device.deviceID;
        request->connectionInfo = device.connectionInfo;
        m_bridge->RequestToCoreService(&ICoreService::DeviceConnect, this, request,
                                       [this](const QCoreServiceReplyPtr& reply) {
                                           const auto code = reply->errorCode();
                                           if (code == Corvane::ErrorCode::Success)
                                               emit resultMessage(true, translate(QStringLiteral("Success")));
                                           else
                                               emit resultMessage(false, translate(QString::fromStdString(
                                                                             Corvane::ErrorCodeToString(code))));
                                       });
    }
}

void DeviceListViewModel::disconnectDevices()
{
    // Sends one request for each selected device whose cached record is in use, and returns
    // without waiting for the answers. The answers are only logged, so a failed disconnect does
    // not stop the save that follows.
    for (const QString& id : m_deviceGuidList) {
        Device device;
        if (!m_bridge->DB()->FindDevice(id.toStdString(), device) || !device.connectionInfo.use)
            continue;
        auto request = std::make_shared<Corvane::Device::DeviceDisconnectRequest>();
        request->deviceID = device.deviceID;
        m_bridge->RequestToCoreService(&ICoreService::DeviceDisconnect, this, request,
                                       [deviceId = device.deviceID](const QCoreServiceReplyPtr& reply) {
                                           CLOG_INFO(Corvane::LogTag::None,
                                                     "DeviceListViewModel disconnect {} answered {}", deviceId,
                                                     static_cast<int>(reply->errorCode()));
                                       });
    }
}

void DeviceListViewModel::changeCredential(const QString& id, const QString& password)
{
    if (!m_bridge)
        return;
    // Comes first so that the sessions opened with the old account are told to close before the
    // new one is saved.
    disconnectDevices();
    auto request = std::make_shared<Core::SaveDevicesCredentialRequest>();
    for (const QString& deviceId : m_deviceGuidList) {
        Device device;
        if (!m_bridge->DB()->FindDevice(deviceId.toStdString(), device))
            continue;
        // The same account goes to every selected device found in the cache; the rest of each
        // record is sent along unchanged.
        device.connectionInfo.user = id.toStdString();
        device.connectionInfo.password = password.toStdString();
        request->devices.push_back(std::move(device));
    }
    if (request->devices.empty())
        return;
    CLOG_INFO(Corvane::LogTag::None, "DeviceListViewModel::changeCredential {} device(s)", request->devices.size());
    m_bridge->RequestToCoreService(&ICoreService::SaveDevicesCredential, this, request,
                                   [this, id, password](const QCoreServiceReplyPtr& reply) {
                                       if (!reply->isSuccess()) {
                                           CLOG_WARN(Corvane::LogTag::None,
                                                     "DeviceListViewModel::changeCredential refused: {}",
                                                     static_cast<int>(reply->errorCode()));
                                           return;
                                       }
                                       m_id = id;
                                       m_password = password;
                                       auto saved = reply->As<Core::SaveDevicesCredentialResponse>();
                                       // Connects with the records the core returned rather than
                                       // the copies sent. The operator sees the outcome through
                                       // the messages from connectDevices.
                                       connectDevices(saved ? saved->devices : std::vector<Device>());
                                   });
}

void DeviceListViewModel::resetDeviceName()
{
    if (!m_bridge)
        return;
    // Asks each selected device for its own names. Every answer goes to updateDeviceName by
    // itself, so the devices are saved and reported one by one, in the order they answer.
    for (const QString& id : m_deviceGuidList) {
        auto request = std::make_shared<Corvane::Device::DeviceNameRequest>();
        request->deviceID = id.toStdString();
        m_bridge->RequestToCoreService(&ICoreService::DeviceNameInfo, this, request,
                                       [this](const QCoreServiceReplyPtr& reply) { updateDeviceName(reply); });
    }
}

void DeviceListViewModel::updateDeviceName(const QCoreServiceReplyPtr& reply)
{
    // As() can give null, so the body is tested together with the success flag before it is used.
    // A failed query changes nothing and shows no message.
    auto names = reply->As<Corvane::Device::DeviceNameResponse>();
    if (!reply->isSuccess() || !names)
        return;
    Device device;
    // The record is looked up afresh, because the device may have been removed or edited while it
    // was being asked for its names.
    if (!m_bridge->DB()->FindDevice(names->deviceID, device)) {
        CLOG_INFO(Corvane::LogTag::None, "DeviceListViewModel::updateDeviceName {} not in the cache", names->deviceID);
        return;
    }
    device.name = names->deviceName;
    // Channels are bound by reference, since the names are written into the local copy. A channel
    // missing from the answer keeps its present names, and names for channels unknown to the
    // record are ignored.
    for (auto& [channelId, channel] : device.channels) {
        auto found = names->channelNames.find(channelId);
        if (found == names->channelNames.end())
            continue;
        channel.name = found->second;
        channel.deviceChannelName = found->second;
    }
    auto request = std::make_shared<Core::UpdateDevicesRequest>();
    request->devices.push_back(std::move(device));
    m_bridge->RequestToCoreService(&ICoreService::UpdateDevices, this, request,
                                   [this](const QCoreServiceReplyPtr& saved) {
                                       if (saved->isSuccess())
                                           emit resultMessage(true, translate(QStringLiteral("Success")));
                                       else
                                           emit resultMessage(false, translate(QStringLiteral("Failed")));
                                   });
}

void DeviceListViewModel::deleteDevices()
{
    // Tested before the manager, so pressing delete with nothing selected always gives an answer.
    if (m_deviceGuidList.isEmpty()) {
        emit resultMessage(false, translate(QStringLiteral("Please select device")));
        return;
    }
    if (!m_bridge)
        return;
    auto request = std::make_shared<Core::RemoveDevicesRequest>();
    for (const QString& id : m_deviceGuidList)
        request->ids.push_back(id.toStdString());
    m_bridge->RequestToCoreService(&ICoreService::RemoveDevices, this, request,
                                   [this](const QCoreServiceReplyPtr& reply) {
                                       // The error's text doubles as its translation key, so a
                                       // text without a translation appears as it is.
                                       const auto code = reply->errorCode();
                                       if (code == Corvane::ErrorCode::Success)
                                           emit resultMessage(true, translate(QStringLiteral("Success")));
                                       else
                                           emit resultMessage(false, translate(QString::fromStdString(
                                                                         Corvane::ErrorCodeToString(code))));
                                       emit removedDevice();
                                       emit deviceCountChanged();
                                   });
}

void DeviceListViewModel::openBrowser()
{
    // An empty address, as before the first device is read, makes an invalid QUrl and ends in the
    // error message. The account test is repeated here because the address comes from a stored
    // record, which need not have passed through changeConnectInfo.
    const QUrl target(m_url);
    if (!target.isValid() || !target.userInfo().isEmpty()) {
        emit changeErrorMessage(translate(QStringLiteral("Please check the URL.")));
        return;
    }
    QDesktopServices::openUrl(target);
}

void DeviceListViewModel::onCoreEvent(const QCoreServiceEventPtr& event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case kDeviceStatusEvent:
        // The copy is needed: selectDevices takes its argument by reference and clears
        // m_deviceGuidList first, so passing the member itself would leave nothing to select.
        // Running the selection again also drops devices that are no longer in the cache.
        selectDevices(QStringList(m_deviceGuidList));
        break;
    case kDeviceCredentialRemovedEvent:
        // The number alone does not prove the type of the data, so the cast is checked and an
        // event of another type is ignored.
        if (const auto* removed =
                dynamic_cast<const Corvane::Device::DeviceCredentialRemovedEventType*>(event->eventData.get())) {
            // The account fields are cleared only if the panel's device is the one concerned. In a
            // selection of several, that is the first one.
            if (QString::fromStdString(removed->deviceID) == m_deviceGuid) {
                setConnection(false);
                setId(QString());
                setPassword(QString());
            }
            // Shown for any device, selected or not. The user name is put in after translation, so
            // each language can place %1 where it needs it.
            emit resultMessage(false, translate(QStringLiteral("Delete %1 account."))
                                          .arg(QString::fromStdString(removed->userName)));
        }
        break;
    default:
        break;
    }
}

} // namespace Corvane::Viewer
