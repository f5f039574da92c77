#include "Player/SnapshotFileName.h"

#include "MediaControl/LocalRecordingPath.h"

namespace Corvane::Media {

QString SnapshotFileName::Clean(QString name)
{
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    static const QString kRemoved = QStringLiteral("\\/:*?<>|\"");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!kRemoved.contains(c) && c.category() != QChar::Other_Control)
            out.append(c);
    return out;
}

QString SnapshotFileName::BaseName(const QString& mediaName, const std::optional<QString>& hostAddress)
{
    QString name = mediaName;
    if (hostAddress)
        name += QLatin1Char('(') + *hostAddress + QLatin1Char(')');
    return Clean(name);
}

QString SnapshotFileName::Path(const QString& folder, const QString& baseName, const QDateTime& when)
{
    const QString fileName =
        baseName + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz")) + QStringLiteral(".png");
    return LocalRecordingPath::Resolve(folder, fileName);
}

} // namespace Corvane::Media
