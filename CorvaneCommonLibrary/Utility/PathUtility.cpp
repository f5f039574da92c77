#include "PathUtility.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtGlobal>

namespace Corvane {

QString GetAppDocumentsPath()
{
    QString shared = qEnvironmentVariable("public");
    if (!shared.isEmpty()) {
        QString applicationName = QCoreApplication::applicationName();
        if (applicationName.isEmpty())
            applicationName = QStringLiteral("CorvaneViewer");
        return shared.replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("/Documents/")
               + applicationName;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

} // namespace Corvane
