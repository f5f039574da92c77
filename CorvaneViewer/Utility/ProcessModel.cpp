#include "ProcessModel.h"

#include "Log.h"
#include "RestartHelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using Corvane::LogTag::Service;

namespace Corvane::Viewer {

ProcessModel::ProcessModel(QObject* parent)
    : QObject(parent)
{
}

QString ProcessModel::restartScriptPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/restart.sh");
}

void ProcessModel::runRestartBatch()
{
    const QString script = restartScriptPath();
    const QString fileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    CLOG_INFO(Service, "ProcessModel::runRestartBatch() Current PID={}, batchFilePath={}, fileName={}",
              QCoreApplication::applicationPid(), script.toStdString(), fileName.toStdString());
    QProcess::startDetached(QStringLiteral("/bin/sh"), {script, fileName, pidFilePath()});
}

} // namespace Corvane::Viewer
