#pragma once

// The "Auto" tab of the add-device window: the devices the core finds by
// UDP discovery (IPv4 or IPv6), with check, highlight, hover and sort, and
// what the operator does with the checked ones: register them, give them new
// network settings, set their first password. The monitoring page's
// automatic registration uses the shared instance; it lists what it found
// and registers only after the operator confirmed that list. GUI thread only.

#include "RegistrationBackend.h"
#include "SetupTableSelection.h"

#include <Records/DiscoveryDeviceInfo.h>

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QTimer;

namespace Corvane::Viewer {

class AutoDiscoveryViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(bool scanningStatus READ scanningStatus WRITE setScanningStatus NOTIFY scanningStatusChanged)
    Q_PROPERTY(bool ipv6Mode READ ipv6Mode WRITE setIpv6Mode NOTIFY ipv6ModeChanged)
    Q_PROPERTY(int deviceCount READ deviceCount WRITE setDeviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)
    Q_PROPERTY(int highlightRowCount READ highlightRowCount NOTIFY highlightRowCountChanged)
    Q_PROPERTY(int selectedRowCount READ selectedRowCount NOTIFY selectedRowCountChanged)
    Q_PROPERTY(int needPasswordCount READ needPasswordCount WRITE setNeedPasswordCount NOTIFY needPasswordCountChanged)
    Q_PROPERTY(int conflictIpCount READ conflictIpCount WRITE setConflictIpCount NOTIFY conflictIpCountChanged)
    Q_PROPERTY(QStringList pendingAutoRegister READ pendingAutoRegister NOTIFY autoRegisterConfirmationNeeded)

public:
    enum AutoDiscoveryTitle {
        AutoDiscoveryIsHttps = 0,
        AutoDiscoveryCheck = 1,
        AutoDiscoveryModel = 2,
        AutoDiscoveryIp = 3,
        AutoDiscoveryMac = 4,
        AutoDiscoveryPort = 5,
        AutoDiscoveryStatus = 6,
    };
    Q_ENUM(AutoDiscoveryTitle)
    enum RegisterDeviceStatus {
        Ready = 0, Registering, Registered, ConnectionFailed, AuthFailed, AccountBlocked, InitDevicePassword,
        InitDevicePasswordChanging, InitDevicePasswordChanged, InitDevicePasswordChangeFailed, IpChanging, IpChanged,
        IpChangeFailed, IpConflict
    };
    Q_ENUM(RegisterDeviceStatus)

    // Periods the tests shorten.
    struct Timing {
        int nonceWaitMs = 5000;
        int ipSettingSpacingMs = 500;
    };

    explicit AutoDiscoveryViewModel(QObject* parent = nullptr);
    AutoDiscoveryViewModel(RegistrationBackend backend, QObject* parent = nullptr);
    ~AutoDiscoveryViewModel() override;

    // The instance the main windows publish as "autoDiscoveryViewModel".
    static AutoDiscoveryViewModel* Shared();
    void setTiming(Timing timing) { m_timing = timing; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool scanningStatus() const { return m_scanning; }
    void setScanningStatus(bool status);
    bool ipv6Mode() const { return m_ipv6; }
    void setIpv6Mode(bool ipv6);
    int deviceCount() const { return m_deviceCount; }
    void setDeviceCount(int count);
    int highlightRow() const { return m_selection.highlightRow(); }
    int highlightRowCount() const { return static_cast<int>(m_selection.highlighted().size()); }
    int selectedRowCount() const;
    int needPasswordCount() const { return m_needPasswordCount; }
    void setNeedPasswordCount(int count);
    int conflictIpCount() const { return m_conflictIpCount; }
    void setConflictIpCount(int count);
    QStringList pendingAutoRegister() const;

    Q_INVOKABLE void reset();
    Q_INVOKABLE void startDiscovery(bool clear = true);
    Q_INVOKABLE void cancelDiscovery();
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    Q_INVOKABLE void setHighlightRow(int rowNum, int modifiers);
    Q_INVOKABLE void setHoveredRow(int rowNum, bool hovered);
    Q_INVOKABLE bool setCheckState(int rowNum, bool checked);
    Q_INVOKABLE bool setAllCheckState(bool checked);
    Q_INVOKABLE std::vector<int> getHighlightRows() const;
    Q_INVOKABLE bool setCellValue(int rowNum, int columnNum, const QVariant& data);
    Q_INVOKABLE bool checkInitDeviceSelect() const;
    Q_INVOKABLE QString translate(const QVariant& text) const;
    Q_INVOKABLE QString getFirstItemIp() const;

    Q_INVOKABLE void startRegister(const QString& id, const QString& password);
    Q_INVOKABLE void startDiscoveryAndRegister(const QString& type, const QString& id, const QString& password);
    // The operator's answer to autoRegisterConfirmationNeeded.
    Q_INVOKABLE void confirmAutoRegister();
    Q_INVOKABLE void rejectAutoRegister();
    Q_INVOKABLE void cancelRegister();
    // Checked devices that cannot take the hashed password: IP setting would
    // send the account password to them in the clear.
    Q_INVOKABLE QStringList plainPasswordDevices() const;
    // The operator agreed to send the password in the clear to this device.
    Q_INVOKABLE void confirmPlainPassword(const QString& mac);
    Q_INVOKABLE void startIpSetting(bool dhcp, const QString& id, const QString& password, const QString& port,
                                    const QString& startIp, const QString& subnet, const QString& gateway);
    Q_INVOKABLE void startInitPasswordSetting(const QString& password);

    static QString calculateIp(const QString& startIp, int n);
    // True when `startIp` is four dotted numbers of 0 to 255 and `count`
    // addresses from it stay IPv4 addresses.
    static bool ipRangeFits(const QString& startIp, int count);

signals:
    void scanningStatusChanged(bool status);
    void ipv6ModeChanged(bool isIpv6);
    void deviceCountChanged(int count);
    void highlightRowChanged();
    void highlightRowCountChanged();
    void selectedRowCountChanged();
    void needPasswordCountChanged(int count);
    void conflictIpCountChanged(int count);
    void deviceIpChangeNeed(const QString& mac, const QString& newIp);
    void connectFailDeviceFound();
    void deviceRegistering();
    void deviceRegisterCompleted(bool success);
    void monitoringPageRegistering(bool connecting);
    void initializeDeviceFound();
    void networkDuplicatedDeviceFound();
    void deviceDiscoveryRegister();
    // Automatic registration found these devices ("model ip mac" each) and
    // waits for confirmAutoRegister or rejectAutoRegister.
    void autoRegisterConfirmationNeeded(const QStringList& devices);
    // startIpSetting refused its input before anything was sent; `error` is
    // translated.
    void ipSettingErrorMsg(const QString& error);

private:
    using Row = std::vector<QVariant>;
    struct IpJob {
        std::string mac;
        QString newIp;
    };

    void onDiscoveryResponse(std::uint64_t scan, const std::shared_ptr<ResponseBase>& response);
    void endOfScan();
    int dataRowOfMac(const std::string& mac) const;
    void setStatusByMac(const std::string& mac, const QString& status);
    std::shared_ptr<Core::AddDeviceRequest> makeAddRequest(const Core::DiscoveryDeviceInfo& device, const QString& id,
                                                           const QString& password, bool automatic) const;
    void registerAutomatically();
    void refreshNoncesThen(std::function<void()> next);
    void sendNextIpSetting();

    RegistrationBackend m_backend;
    Timing m_timing;
    int m_registerTotalCount = 0;
    int m_registerDoneCount = 0;
    bool m_registerSuccess = true;
    std::unordered_map<std::string, Core::DiscoveryDeviceInfo> m_discoveredDevices;
    std::vector<Row> m_rows;
    std::vector<int> m_rowIndex;
    int m_deviceCount = 0;
    bool m_scanning = false;
    bool m_ipv6 = false;
    SetupTableSelection m_selection;
    int m_conflictIpCount = 0;
    int m_needPasswordCount = 0;
    std::uint64_t m_scan = 0;     // a reset or a cancel drops the replies of earlier scans
    std::uint64_t m_register = 0; // a new registration run drops the replies of the last one
    // Automatic registration: found devices waiting for the operator, and
    // the credentials to use once confirmed.
    std::map<std::string, Core::DiscoveryDeviceInfo> m_autoCandidates;
    QString m_autoId;
    QString m_autoPassword;
    bool m_autoScan = false;
    int m_autoKind = 2;
    QSet<QString> m_plainPasswordConfirmed;
    // IP setting: the queue sent one by one, spaced by a timer.
    std::vector<IpJob> m_ipJobs;
    std::shared_ptr<Core::IpSettingDeviceRequest> m_ipTemplate;
    bool m_ipDhcp = false;
    QTimer* m_ipTimer = nullptr;
    QTimer* m_nonceTimer = nullptr;
    std::function<void()> m_afterNonce;
    std::set<std::string> m_nonceWanted;
};

} // namespace Corvane::Viewer
