#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Corvane::Media {

// Where a player's snapshot goes: "<name>(<address>)_yyyyMMdd_hhmmss_zzz.png"
// in the snapshot folder. The media name comes from the device or the file
// and the address from the device's connection, so the whole name is
// cleaned, not only the media name: leading dots and the characters
// \ / : * ? < > | " go. The result must lie directly inside the folder.
class SnapshotFileName
{
public:
    // The cleaned name before the time stamp; `hostAddress` is added in
    // parentheses when given (empty gives "()").
    static QString BaseName(const QString& mediaName, const std::optional<QString>& hostAddress);
    // The absolute path of the snapshot taken at `when`; empty when the name
    // would not lie directly inside `folder`.
    static QString Path(const QString& folder, const QString& baseName, const QDateTime& when);

private:
    static QString Clean(QString name);
};

} // namespace Corvane::Media
