// Start-up makes the data folder owner-only and tightens what an earlier
// version left open, saying so in the log.

#include "DataFolderStartup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Corvane::Viewer;

namespace {

unsigned modeOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return static_cast<unsigned>(status.st_mode) & 0777u;
}

void writeFile(const QString& path, unsigned mode)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class LineSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override { lines.emplace_back(msg.payload.data(), msg.payload.size()); }
    void flush_() override {}
};

class CapturedLog
{
public:
    CapturedLog()
        : m_previous(spdlog::default_logger())
        , sink(std::make_shared<LineSink>())
    {
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("startup-test", sink));
    }
    ~CapturedLog() { spdlog::set_default_logger(m_previous); }

private:
    std::shared_ptr<spdlog::logger> m_previous;

public:
    std::shared_ptr<LineSink> sink;
};

} // namespace

TEST(DataFolderStartupTest, AFirstStartMakesTheFolderOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QStringLiteral("/Documents/CorvaneViewer");
    EXPECT_TRUE(createDataFolder(data));
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(dir.path() + QStringLiteral("/Documents")), 0700u);
    CapturedLog log;
    EXPECT_TRUE(tightenDataFolder(data).isEmpty());
    EXPECT_TRUE(log.sink->lines.empty());
}

TEST(DataFolderStartupTest, FilesLeftOpenByAnEarlierVersionAreTightenedAndLogged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QStringLiteral("/data");
    writeFile(data + QStringLiteral("/management.sqlite"), 0644);
    writeFile(data + QStringLiteral("/logs/app.log"), 0644);
    writeFile(data + QStringLiteral("/viewer_settings.ini"), 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    ASSERT_TRUE(createDataFolder(data));
    EXPECT_EQ(modeOf(data), 0755u) << "an existing folder is tightened once the log can say so";

    CapturedLog log;
    const QStringList changed = tightenDataFolder(data);
    EXPECT_EQ(changed.size(), 4) << changed.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : {QStringLiteral("/management.sqlite"), QStringLiteral("/logs/app.log"),
                                QStringLiteral("/viewer_settings.ini")})
        EXPECT_EQ(modeOf(data + name), 0600u) << name.toStdString();
    EXPECT_EQ(modeOf(data + QStringLiteral("/logs")), 0700u);
    EXPECT_EQ(modeOf(data), 0700u);
    ASSERT_EQ(log.sink->lines.size(), static_cast<std::size_t>(changed.size()));
    EXPECT_EQ(log.sink->lines.front(),
              "Data folder: " + data.toStdString() + " was open to other accounts; it is now owner-only");
    EXPECT_TRUE(tightenDataFolder(data).isEmpty());
}
