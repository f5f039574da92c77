#pragma once

// The manual page of the add-device window: the operator types an address
// (an IPv4 range, an IPv6 address, a URL, a product ID or a partner MAC
// address or serial number), an ID and a password; the table shows one row
// per address with its registration status. The same class registers single
// devices for the monitoring screen's popups (signals only, no rows).
// GUI thread only.

#include "RegistrationBackend.h"
#include "SetupTableSelection.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Viewer {

class ManualDiscoveryViewModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int highlightRow READ highlightRow NOTIFY highlightRowChanged)

public:
    enum ManualRegisterTitle { ManualRegisterIp = 0, ManualRegisterPort = 1, ManualRegisterStatus = 2 };
    Q_ENUM(ManualRegisterTitle)

    // With no backend the view model talks to the process-wide core bridge.
    explicit ManualDiscoveryViewModel(QObject* parent = nullptr);
    ManualDiscoveryViewModel(RegistrationBackend backend, QObject* parent = nullptr);
    ~ManualDiscoveryViewModel() override;

    // The instance every window and popup publishes as "manualDiscoveryViewModel".
    static ManualDiscoveryViewModel* Shared();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int highlightRow() const { return m_selection.highlightRow(); }

    Q_INVOKABLE void reset();
    Q_INVOKABLE void startRegister(const QString& type, const QString& id, const QString& password,
                                   const QString& host, const QString& endIP, const QString& port,
                                   bool usageDtlsMode);
    Q_INVOKABLE void startP2pRegister(const QString& productId, const QString& id, const QString& password,
                                      bool usageDtlsMode);
    Q_INVOKABLE void startZ4Register(const QString& productId, const QString& id, const QString& password,
                                     bool isSIP);
    Q_INVOKABLE void cancelRegister();
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    Q_INVOKABLE void setHighlightRow(int rowNum, int modifiers);
    Q_INVOKABLE QString translate(const QVariant& text) const;
    // The page's checks before Register: empty when the input may be sent,
    // else the translated message to show.
    Q_INVOKABLE QString checkInput(const QString& type, const QString& id, const QString& password,
                                   const QString& address, const QString& endIp, const QString& port,
                                   bool partnerByMac) const;

signals:
    void highlightRowChanged();
    void deviceCountChanged(int count);
    void connectFailDevice(const QString& msg);
    void connectFailDeviceRelayMode();
    void connectFailDeviceRelayModeManual();
    void registerErrorMsg(const QString& error);
    void deviceRegistering();
    void deviceRegisterCompleted(bool success);
    void monitoringPageRegistering(bool connecting);

private:
    struct Row {
        std::vector<QVariant> cells; // address, port, status
        std::string requestId;       // the AddDevice request's device id; replies find their row by it
    };

    void clearTable();
    void registerList(const std::vector<Core::DeviceConnectionInfo>& list, int port);
    void onReply(std::uint64_t run, const std::string& requestId, const std::shared_ptr<ResponseBase>& response);
    bool setCell(int dataRow, int column, const QVariant& value);
    std::shared_ptr<Core::AddDeviceRequest> makeRequest(const Core::DeviceConnectionInfo& info) const;
    // One device of a pop-up: its failure (and, for P2P, its relay mode)
    // told by signal, then the end of the registration.
    void sendSingle(const std::shared_ptr<Core::AddDeviceRequest>& request, bool warnRelay);

    RegistrationBackend m_backend;
    std::vector<Row> m_data;
    std::vector<int> m_index;
    SetupTableSelection m_selection;
    int m_registerCount = 0;
    int m_completedCount = 0;
    bool m_registerSuccess = true;
    std::uint64_t m_run = 0; // a new table registration or a reset starts over
};

} // namespace Corvane::Viewer
