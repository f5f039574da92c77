#pragma once

#include <QString>

namespace Corvane::Media {

// Where a local recording goes. The file name is built from the name the
// user chose and the device's name ("clip(Lobby).mkv"); the device name
// comes from the device itself, so it is made safe for a file name: separators,
// control characters and characters no file system accepts become "_", no
// ".." survives, and it is cut to a bounded length.
class LocalRecordingPath
{
public:
    static constexpr int kMaxDeviceNameLength = 64;
    static constexpr int kMaxFileNameLength = 200;

    // `base` and `extension` come from the file name the player gave,
    // split at its last ".".
    static QString FileName(const QString& base, const QString& deviceName, const QString& extension);
    // One path component: unsafe characters replaced, ".." broken up, cut
    // to `maxLength` characters; never empty, ".", or "..".
    static QString SafeComponent(const QString& text, int maxLength);
    // The absolute path of `fileName` in `folder`; empty when it would not
    // lie directly inside the folder.
    static QString Resolve(const QString& folder, const QString& fileName);
};

} // namespace Corvane::Media
