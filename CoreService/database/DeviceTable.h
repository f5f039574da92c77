#pragma once

// T_DEVICE of the management database: the registered devices and how to
// reach them. The device password is stored enciphered.

#include <Records/Device.h>

#include <map>
#include <memory>
#include <string>

class QSqlDatabase;

namespace Corvane {
class AesCipher;
}

namespace Corvane::Core {

class DeviceTable
{
public:
    explicit DeviceTable(QSqlDatabase* database);
    ~DeviceTable();
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    void CreateTable();
    // Adds every stored device not yet in the map. Fields without a column
    // keep their defaults (the RTSP port reads back as 554).
    void GetAll(std::map<std::string, Device>& devices);
    // Deletes the device's row (its channel rows are the caller's).
    void Remove(const std::string& deviceID);
    // Adds or replaces the device's row.
    void Save(const Device& device);
    // The same through another connection (used to rewrite every device
    // inside a transaction of that connection).
    void Save(const Device& device, QSqlDatabase& database);

private:
    QSqlDatabase* m_database;
    std::unique_ptr<AesCipher> m_cipher;
};

} // namespace Corvane::Core
