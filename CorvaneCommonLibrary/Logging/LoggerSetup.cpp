#include "LoggerSetup.h"

#include "ControlEscapingSink.h"
#include "LogSettings.h"
#include "Utility/DataSaveProblems.h"
#include "Utility/PrivateDataFiles.h"

#include <QMessageLogContext>
#include <QString>

#include <spdlog/common.h>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace Corvane {

namespace {

constexpr const char* kFileLineSuffix = " (%s:%#)";
constexpr const char* kQtPattern = "%T.%e | %5t | %7l | %v";
constexpr std::size_t kBytesPerMiB = 1024 * 1024;

std::size_t SizeInBytes(const LogSectionSettings& section)
{
    return static_cast<std::size_t>(section.size) * kBytesPerMiB;
}

// Every log file, the first and each one a rotation starts, is created
// owner-only before the sink opens it.
spdlog::file_event_handlers OwnerOnlyFiles()
{
    spdlog::file_event_handlers handlers;
    handlers.before_open = [](const spdlog::filename_t& path) {
        PrivateDataFiles::MakeFile(QString::fromLocal8Bit(path.c_str()));
    };
    return handlers;
}

// A file sink, or, when the file cannot be opened for writing, a standard
// error sink so that the lines are not lost and start-up goes on.
spdlog::sink_ptr MakeFileSink(const std::string& path, const LogSectionSettings& section)
{
    try {
        return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            path, SizeInBytes(section), static_cast<std::size_t>(section.files), false, OwnerOnlyFiles());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cannot open log file %s (%s); logging to standard error\n", path.c_str(),
                     error.what());
        DataSaveProblems::Report(std::filesystem::path(path).filename().string(), path, error.what());
        return std::make_shared<spdlog::sinks::stderr_sink_mt>();
    }
}

std::shared_ptr<spdlog::logger> MakeLogger(const char* name, const std::string& filePath,
                                           const LogSectionSettings& section, const std::string& pattern,
                                           bool fileEnabled, bool consoleEnabled)
{
    // Messages carry texts from outside (names, replies, paths): their
    // control characters are escaped so that each message stays one line.
    std::vector<spdlog::sink_ptr> sinks;
    if (fileEnabled)
        sinks.push_back(std::make_shared<ControlEscapingSink>(MakeFileSink(filePath, section)));
    if (consoleEnabled)
        sinks.push_back(std::make_shared<ControlEscapingSink>(std::make_shared<spdlog::sinks::stderr_sink_mt>()));
    for (auto& sink : sinks)
        sink->set_pattern(pattern);
    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_level(section.level);
    return logger;
}

std::string PatternWithSuffix(const LogSectionSettings& section, bool forceSuffix)
{
    return section.fileline || forceSuffix ? section.pattern + kFileLineSuffix : section.pattern;
}

} // namespace

void initializeLogger(const std::string& logFolder, bool disableFileLog)
{
    const std::string settingsPath = logFolder + "/log_settings.conf";
    const std::string appPath = logFolder + "/app.log";
    const std::string statPath = logFolder + "/stat.log";
    const std::string qtPath = logFolder + "/qt.log";
    const std::string performancePath = logFolder + "/performance.log";

    std::error_code error;
    PrivateDataFiles::MakeFolder(QString::fromLocal8Bit(logFolder.c_str()));

    // The template goes only into a folder without settings: an existing file
    // that cannot be read is the user's and is never overwritten.
    if (!std::filesystem::exists(settingsPath, error))
        WriteLogSettingsTemplate(settingsPath);

    // No logger exists yet to carry it, so a settings file that could not be
    // followed is reported on standard error: one line, naming the file.
    std::string problem;
    const LogSettings settings = ReadLogSettings(settingsPath, &problem);
    if (!problem.empty())
        std::fprintf(stderr, "Log settings %s: %s\n", settingsPath.c_str(), problem.c_str());
    const bool fileEnabled = !disableFileLog;
    const bool consoleEnabled = disableFileLog || settings.consoleEnable;

    const std::string normalPattern = PatternWithSuffix(settings.normal, disableFileLog);
    const std::string statPattern = PatternWithSuffix(settings.stat, false);
    const std::string performancePattern = PatternWithSuffix(settings.performance, false);

    // A second call (tests, a re-initialisation) replaces the loggers.
    for (const char* name : {kQtLoggerName, kPerformLoggerName, kStatLoggerName})
        spdlog::drop(name);

    auto normal = MakeLogger(kNormalLoggerName, appPath, settings.normal, normalPattern, fileEnabled,
                             consoleEnabled);
    auto stat = MakeLogger(kStatLoggerName, statPath, settings.stat, statPattern, fileEnabled,
                           consoleEnabled);
    auto perform = MakeLogger(kPerformLoggerName, performancePath, settings.performance,
                              performancePattern, fileEnabled, consoleEnabled);
    perform->set_pattern(performancePattern);

    if (settings.qtLogFile && fileEnabled) {
        try {
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                qtPath, SizeInBytes(settings.normal), static_cast<std::size_t>(settings.normal.files), false,
                OwnerOnlyFiles());
            auto qtLogger =
                std::make_shared<spdlog::logger>(kQtLoggerName, std::make_shared<ControlEscapingSink>(file));
            qtLogger->set_pattern(kQtPattern);
            qtLogger->set_level(spdlog::level::debug);
            spdlog::register_logger(qtLogger);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "Cannot open log file %s (%s); Qt messages are not logged\n",
                         qtPath.c_str(), failure.what());
        }
    }

    spdlog::register_logger(perform);
    spdlog::register_logger(stat);
    spdlog::set_default_logger(normal);

    // Every line reaches the file at once, so a crash loses nothing.
    spdlog::flush_on(spdlog::level::trace);
    // A line that cannot be written (a full disk) is lost; the user hears of
    // it once.
    const auto lost = [logFolder](const std::string& message) { DataSaveProblems::Report("logs", logFolder, message); };
    for (const auto& logger : {normal, stat, perform, spdlog::get(kQtLoggerName)})
        if (logger)
            logger->set_error_handler(lost);
}

void installQtMessageHandler(const std::string& logFolder, bool disableFileLog)
{
    initializeLogger(logFolder, disableFileLog);
    if (spdlog::get(kQtLoggerName))
        qInstallMessageHandler(qtMessageHandler);
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    const auto logger = spdlog::get(kQtLoggerName);
    if (!logger)
        return;

    spdlog::level::level_enum level = spdlog::level::critical;
    switch (type) {
    case QtDebugMsg:
        level = spdlog::level::debug;
        break;
    case QtWarningMsg:
        level = spdlog::level::warn;
        break;
    case QtInfoMsg:
        level = spdlog::level::info;
        break;
    default:
        break;
    }
    // The text is logged as it is: braces in a Qt message are no format.
    const QByteArray text = message.toUtf8();
    logger->log(level, spdlog::string_view_t(text.constData(), static_cast<std::size_t>(text.size())));
}

} // namespace Corvane
