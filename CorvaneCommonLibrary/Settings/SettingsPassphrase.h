#pragma once

#include <QString>

namespace Corvane {

// The passphrase that keys the passwords a settings file stores. It is the
// machine's id, so that the file's passwords are read back only on the
// computer that wrote them; a machine without an id gets a random key of
// its own, kept owner-only beside the settings file.
class SettingsPassphrase
{
public:
    static constexpr const char* DefaultMachineIdPath = "/etc/machine-id";

    // "<folder>/<settings base name>.key" beside the settings file.
    static QString KeyFilePath(const QString& settingsFilePath);
    // First line of the machine-id file, trimmed; empty when missing.
    static QString ReadMachineId(const QString& machineIdPath);
    // The machine id, else the key file's key (created, with mode 0600, on
    // first use). Empty when neither can be had; nothing may then be
    // encrypted.
    static QString Obtain(const QString& settingsFilePath, const QString& machineIdPath);
};

} // namespace Corvane
