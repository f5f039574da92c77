#pragma once

// The device panel of the setup window's device page: what the tree's
// selection names, read from the object cache, and the changes the panel
// makes, sent as core requests. GUI thread only.
//
// The stored device password never becomes a QML value: `password` reads
// empty after a selection and holds only what the operator typed. The web
// page's login is answered from C++ (DeviceWebPageAuthenticator).

#include <QCoreServiceEvent.h>
#include <QCoreServiceReply.h>

#include <Records/Device.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

class QCoreServiceManager;

namespace Corvane::Viewer {

class DeviceListViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(QStringList deviceGuidList READ deviceGuidList NOTIFY deviceGuidListChanged)
    Q_PROPERTY(QString deviceGuid READ deviceGuid NOTIFY deviceGuidChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(QString model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString macAddress READ macAddress NOTIFY macAddressChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber WRITE setSerialNumber NOTIFY serialNumberChanged)
    Q_PROPERTY(QString deviceCertResult READ deviceCertResult NOTIFY deviceCertResultChanged)
    Q_PROPERTY(QString connectedType READ connectedType NOTIFY connectedTypeChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(DeviceIpType ipType READ ipType WRITE setIpType NOTIFY ipTypeChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(int streamingProtocol READ streamingProtocol WRITE setStreamingProtocol NOTIFY streamingProtocolChanged)
    Q_PROPERTY(bool connection READ connection WRITE setConnection NOTIFY connectionChanged)
    Q_PROPERTY(bool dtls READ dtls WRITE setDtls NOTIFY dtlsChanged)
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
    Q_PROPERTY(QString url2 READ url2 NOTIFY url2Changed)
    Q_PROPERTY(bool supportWebSocket READ supportWebSocket NOTIFY supportWebSocketChanged)

public:
    enum DeviceIpType {
        DeviceStaticIp = 0,
        DeviceStaticIpSSL = 1,
        DeviceStaticIpv6 = 2,
        DeviceStaticIpv6SSL = 3,
        DeviceUrl = 4,
        DeviceUrlSSL = 5,
        DeviceDdnsP2p = 6,
        DeviceZ4Ddns = 7,
        DeviceZ4Sip = 8,
    };
    Q_ENUM(DeviceIpType)

    explicit DeviceListViewModel(QObject* parent = nullptr);
    explicit DeviceListViewModel(QCoreServiceManager* bridge, QObject* parent = nullptr);

    int deviceCount() const { return m_deviceGuidList.size(); }
    QStringList deviceGuidList() const { return m_deviceGuidList; }
    QString deviceGuid() const { return m_deviceGuid; }
    QString deviceName() const { return m_deviceName; }
    QString model() const { return m_model; }
    QString version() const { return m_version; }
    QString macAddress() const { return m_macAddress; }
    QString serialNumber() const { return m_serialNumber; }
    QString deviceCertResult() const;
    QString connectedType() const { return m_connectedType; }
    QString host() const { return m_host; }
    QString id() const { return m_id; }
    QString password() const { return m_password; }
    DeviceIpType ipType() const { return m_ipType; }
    int port() const { return m_port; }
    int streamingProtocol() const { return m_streamingProtocol; }
    bool connection() const { return m_connection; }
    bool dtls() const { return m_dtls; }
    QString url() const { return m_url; }
    QString url2() const { return m_url2; }
    bool supportWebSocket() const { return m_supportWebSocket; }

    void setSerialNumber(const QString& value);
    void setHost(const QString& value);
    void setId(const QString& value);
    void setPassword(const QString& value);
    void setIpType(DeviceIpType value);
    void setPort(int value);
    void setStreamingProtocol(int value);
    void setConnection(bool value);
    void setDtls(bool value);

    Q_INVOKABLE void reset();
    Q_INVOKABLE void selectDevices(const QStringList& deviceIdList);
    Q_INVOKABLE void changeConnectInfo(bool connection, int ipType, int streamingType, int port, const QString& ip,
                                       const QString& deviceName, bool dtls);
    Q_INVOKABLE void changeCredential(const QString& id, const QString& password);
    Q_INVOKABLE void resetDeviceName();
    Q_INVOKABLE void deleteDevices();
    Q_INVOKABLE void openBrowser();
    Q_INVOKABLE QString translate(const QVariant& text) const;

    // The web page address of a device (see the device page's rules):
    // scheme, address (or localhost for P2P), port unless the scheme's
    // default, and the recorder's application path when it has one.
    static QString MakeUrl(int connectedType, bool webSocket, const QString& address, int port, bool ssl,
                           int deviceType, bool partnerEdition = false, const QString& mac = {});
    // The text shown for a record's connected type.
    static QString ConnectedTypeText(int connectedType);
    // The address type shown for a record's connection type and SSL flag.
    static DeviceIpType IpTypeOf(int connectionType, bool ssl);
    // True for an IPv4 address in four dotted numbers or an IPv6 address.
    static bool IsIpLiteral(const QString& text);
    // True when a URL-type address may be saved: not empty, 7-bit, and
    // without a user name or password in it.
    static bool IsAcceptableUrl(const QString& text);

signals:
    void deviceCountChanged();
    void deviceGuidListChanged();
    void deviceGuidChanged();
    void deviceNameChanged();
    void modelChanged();
    void versionChanged();
    void macAddressChanged();
    void serialNumberChanged();
    void deviceCertResultChanged();
    void connectedTypeChanged();
    void hostChanged();
    void idChanged();
    void passwordChanged();
    void ipTypeChanged();
    void portChanged();
    void streamingProtocolChanged();
    void connectionChanged();
    void dtlsChanged();
    void urlChanged();
    void url2Changed();
    void supportWebSocketChanged();

    void resultMessage(bool success, QString msg);
    void removedDevice();
    void changeErrorMessage(QString error);

private:
    void onCoreEvent(const QCoreServiceEventPtr& event);
    void readDevice(const Core::Device& device);
    // Reads the one selected device again from what the core saved.
    void showSaved(const std::vector<Core::Device>& devices);
    void connectDevices(const std::vector<Core::Device>& devices);
    void disconnectDevices();
    void updateDeviceName(const QCoreServiceReplyPtr& reply);
    bool isSameConnectInfo(const Core::Device& device, bool connection, int mediaProtocol, const QString& ip,
                           int connectionType, bool ssl, int port) const;
    template <class T>
    void assign(T& field, const T& value, void (DeviceListViewModel::*signal)());
    void setDeviceName(const QString& value);
    void setUrls(const QString& url, const QString& url2);

    QPointer<QCoreServiceManager> m_bridge;
    QStringList m_deviceGuidList;
    QString m_deviceGuid;
    QString m_deviceName;
    QString m_model;
    QString m_version;
    QString m_macAddress;
    QString m_serialNumber;
    QString m_deviceCertResult;
    QString m_connectedType;
    QString m_host;
    QString m_id;
    QString m_password;
    DeviceIpType m_ipType = DeviceStaticIp;
    int m_port = 80;
    int m_streamingProtocol = 0;
    bool m_connection = false;
    bool m_dtls = false;
    QString m_url;
    QString m_url2;
    bool m_supportWebSocket = false;
};

} // namespace Corvane::Viewer
