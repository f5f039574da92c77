/*
 * Looks for a custom logo while the object is being constructed and afterwards only reports what
 * was found. With instance(), the folder is therefore read at the first call, and the path must
 * exist by then to count. The two members are set together, so a path is present exactly when the
 * flag is true.
 */
#include "LogoManager.h"

#include "Log.h"
#include "PathUtility.h"

#include <QDir>

using Corvane::LogTag::None;

namespace Corvane {

LogoManager* LogoManager::instance()
{
    static LogoManager* manager = new LogoManager;
    return manager;
}

LogoManager::LogoManager(QObject* parent)
    : QObject(parent)
{
    const QString folder = GetAppDocumentsPath() + QStringLiteral("/logo");
    // The first image the file system lists wins, whatever its type.
    const QStringList images =
        QDir(folder).entryList({QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"), QStringLiteral("*.png"),
                                QStringLiteral("*.bmp"), QStringLiteral("*.svg")},
                               QDir::Files, QDir::Unsorted);
    CLOG_DEBUG(None, "LogoManager:: logo folder fileList size {}", images.size());
    if (images.isEmpty()) {
        CLOG_INFO(None, "LogoManager:: Use Default Logo");
        return;
    }
    m_useCustomLogo = true;
    // entryList gives bare file names, so the folder is put back in front.
    m_customLogoPath = folder + QLatin1Char('/') + images.first();
    CLOG_INFO(None, "LogoManager:: Using logo at {}", m_customLogoPath.toStdString());
}

QUrl LogoManager::customLogoUrl() const
{
    return m_useCustomLogo ? QUrl::fromLocalFile(m_customLogoPath) : QUrl();
}

} // namespace Corvane
