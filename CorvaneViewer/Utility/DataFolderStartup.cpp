#include "DataFolderStartup.h"

#include "Log.h"
#include "Utility/PrivateDataFiles.h"

using Corvane::LogTag::Service;

namespace Corvane::Viewer {

bool createDataFolder(const QString& folder)
{
    return PrivateDataFiles::MakeFolder(folder);
}

QStringList tightenDataFolder(const QString& folder)
{
    const QStringList changed = PrivateDataFiles::TightenTree(folder);
    for (const QString& path : changed)
        CLOG_WARN(Service, "Data folder: {} was open to other accounts; it is now owner-only", path.toStdString());
    return changed;
}

} // namespace Corvane::Viewer
