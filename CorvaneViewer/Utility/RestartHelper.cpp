#include "RestartHelper.h"

#include "SingleInstance.h"
#include "Utility/PathUtility.h"
#include "Utility/PrivateDataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace Corvane::Viewer {

QString exitStatusText(int exitCode)
{
    return QString::fromLatin1(exitCode == RestartExitCode ? SingleInstance::StatusRestart
                                                           : SingleInstance::StatusNormalExit);
}

QStringList restartArguments()
{
    return {QStringLiteral("--restart")};
}

bool startRestartedProgram(const QString& program)
{
    return QProcess::startDetached(program, restartArguments());
}

QString pidFilePath()
{
    return GetAppDocumentsPath() + QStringLiteral("/viewer.pid");
}

bool writePidFile()
{
    const QString path = pidFilePath();
    // In the data folder, owner-only like every file there: QSaveFile keeps
    // the mode of the file it replaces.
    PrivateDataFiles::MakeFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    return file.commit();
}

} // namespace Corvane::Viewer
