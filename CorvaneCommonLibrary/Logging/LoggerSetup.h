#pragma once

// Builds the program's loggers from "log_settings.conf" in the log folder:
// "normal" (the default logger, app.log), "stat" (stat.log), "perform"
// (performance.log) and, when enabled, "qtlog" (qt.log), which receives Qt's
// own messages. In every file and on the console a message's control
// characters are written as escapes ("\n", "\x1b"), so one message is one line.

#include <QtGlobal>

#include <string>

class QMessageLogContext;
class QString;

namespace Corvane {

inline constexpr const char* kNormalLoggerName = "normal";
inline constexpr const char* kStatLoggerName = "stat";
inline constexpr const char* kPerformLoggerName = "perform";
inline constexpr const char* kQtLoggerName = "qtlog";

// logFolder is a local 8-bit path; it is created when missing, and a missing
// "log_settings.conf" is written there from the template and then read. With
// disableFileLog no log file is written: every line goes to standard error,
// normal lines with their source file and line. Replaces loggers of the same
// names made by an earlier call. Call before other threads log.
void initializeLogger(const std::string& logFolder, bool disableFileLog);

// initializeLogger, then routes Qt's messages into "qtlog" when it exists.
void installQtMessageHandler(const std::string& logFolder, bool disableFileLog);

// Qt message handler: writes the message text (control characters escaped,
// as in every log file) into "qtlog" (looked
// up on every call); drops it when that logger does not exist.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace Corvane
