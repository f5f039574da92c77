#pragma once

#include <QString>

// One model's line of the update server's firmware table ("Update_FW_Info.txt"),
// fields 1 to 5; field 0, the model name, is the table's key.
struct FirmwareInfo
{
    QString field1;
    QString field2;
    QString latestVersion;      // field 3: shown as the newest version
    QString firmwareFile;       // field 4: the file name, usually ending in ".zip"
    QString comparableVersion;  // field 5: "<version>_<build>", compared by checkLatestVersion
};
