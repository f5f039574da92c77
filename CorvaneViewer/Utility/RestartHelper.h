#pragma once

#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

// Exit code with which the event loop asks for a restart. It is used inside
// the process only (exec() returns it); a Linux exit status keeps 8 bits.
inline constexpr int RestartExitCode = static_cast<int>(0xFECB4D07u);

// "Restart" for the restart exit code, "NormalExit" for any other.
QString exitStatusText(int exitCode);

// The arguments a self-restart passes: exactly "--restart".
QStringList restartArguments();

// Starts `program` detached with restartArguments(); false when it could not
// be started.
bool startRestartedProgram(const QString& program);

// Where this instance records its process id for restart.sh: the data folder
// + "/viewer.pid".
QString pidFilePath();
// Writes this process's id into pidFilePath(); false on failure.
bool writePidFile();

} // namespace Corvane::Viewer
