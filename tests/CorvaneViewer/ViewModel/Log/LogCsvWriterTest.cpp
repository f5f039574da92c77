// The CSV fields of the log exports, and the file they go to: a new
// owner-only file that takes the chosen name, whatever held it before.

#include <LogCsvExport.h>
#include <LogCsvWriter.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

using Corvane::Viewer::CsvField;
using Corvane::Viewer::WriteCsvFile;

// Checks the CSV export from the single field up to the finished file. CsvField turns one text
// into a field, WriteCsvFile puts a header and rows into a folder under a chosen name, and
// LogCsvExport does the same beside the calling thread and reports with a signal. The file tests
// work in temporary folders and look at the directory entries themselves, since what held the name
// before and what is left behind matter as much as the contents.
TEST(LogCsvWriterTest, FieldsAreQuotedAndGuarded)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A field that begins with a character a spreadsheet could read as a formula gets an
    // apostrophe in front, even a plain "-5"; further in, as in "x=1" or "a-b", the same
    // characters do no harm. The apostrophe is added before the quoting, so "=A1,B1" becomes
    // '=A1,B1 and is then quoted as a whole. A leading tab is only guarded, while a leading
    // carriage return is guarded and quoted.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=1+2", "'=1+2"},
        {"+33 1", "'+33 1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=A1,B1", "\"'=A1,B1\""},
        {"-5", "'-5"},
        {"-2+3+cmd|' /C calc'!A0", "'-2+3+cmd|' /C calc'!A0"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"x=1", "x=1"},
        {"a-b", "a-b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which then fails the comparison with kWritten.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The byte order mark, the header and one row; the cell "-2" carries the guarding apostrophe.
const QByteArray kWritten = QByteArray("\xEF\xBB\xBF") + "A,B\n1,'-2\n";

// What already holds the chosen name is replaced by the new file and never
// written through: a link's target, a pipe nobody reads, an older export.
TEST(LogCsvWriterTest, TheFileIsNewAndOwnerOnlyWhateverHeldItsName)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere.txt");
    QFile target(elsewhere);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("keep me\n");
    target.close();
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath("link.csv")));
    // Opening a pipe for writing blocks until somebody reads it, so a writer that opened the
    // chosen name itself would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
    QFile older(dir.filePath("older.csv"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    // Longer than the new contents, so old bytes left behind the new ones would show in the
    // comparison.
    older.write(QByteArray(5000, 'x'));
    older.close();
    for (const char* name : {"new.csv", "link.csv", "pipe.csv", "older.csv"}) {
        QString error;
        ASSERT_TRUE(WriteCsvFile(dir.path(), QString::fromUtf8(name), {"A", "B"}, {{"1", "-2"}}, &error))
            << name << ": " << error.toStdString();
        const QFileInfo written(dir.filePath(QString::fromUtf8(name)));
        // isFile follows links, so the link itself has to be ruled out separately.
        EXPECT_TRUE(written.isFile() && !written.isSymLink()) << name;
        EXPECT_EQ(ReadAll(written.filePath()), kWritten) << name;
        struct stat info {};
        // lstat looks at the entry and not at what a link points to, so the mode belongs to the
        // file that now holds the name.
        ASSERT_EQ(::lstat(QFile::encodeName(written.filePath()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(ReadAll(elsewhere), QByteArray("keep me\n"));
    // Nothing of the writing is left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"elsewhere.txt", "link.csv", "new.csv", "older.csv", "pipe.csv"}));
}

TEST(LogCsvWriterTest, FailuresSayWhyAndLeaveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    // The folder can be read and entered, but nothing can be created in it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0500), 0);
    const bool root = ::geteuid() == 0; // root writes into a read-only folder
    const struct
    {
        QString path;
        QString name;
    } cases[] = {
        {dir.filePath("missing"), "x.csv"},
        {dir.path(), "folder.csv"},
        {dir.path(), ""},
        {dir.filePath("locked"), "x.csv"},
    };
    for (const auto& c : cases) {
        if (root && c.path.endsWith("locked"))
            continue;
        QString error;
        EXPECT_FALSE(WriteCsvFile(c.path, c.name, {"A"}, {{"1"}}, &error)) << c.path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << c.path.toStdString();
    }
    // The folder that held the name is still there, and no partly written file lies beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"folder.csv", "locked"}));
    EXPECT_TRUE(QDir(dir.filePath("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// The export runs beside the window's thread and says how it ended there.
TEST(LogCsvWriterTest, AnExportEndsOnItsOwnersThread)
{
    QTemporaryDir dir;
    Corvane::Viewer::LogCsvExport exporter;
    QSignalSpy finished(&exporter, &Corvane::Viewer::LogCsvExport::finished);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
    ASSERT_TRUE(exporter.start(dir.path(), "pipe.csv", {"A", "B"}, {{"1", "-2"}}));
    // The signal is delivered by this thread's event loop, which has not run since the start, so
    // the count is zero even if the writing is already done.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(2).toString().toStdString();
    EXPECT_EQ(finished.at(0).at(1).toString(), dir.filePath("pipe.csv"));
    EXPECT_EQ(ReadAll(dir.filePath("pipe.csv")), kWritten);

    // A missing folder is noticed before any writing starts, so this end is signalled within the
    // call and needs no wait.
    EXPECT_FALSE(exporter.start(dir.filePath("gone"), "x.csv", {"A"}, {}));
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_EQ(finished.at(1).at(1).toString(), dir.filePath("gone/x.csv"));
    EXPECT_EQ(finished.at(1).at(2).toString(), QStringLiteral("the folder does not exist"));
}

} // namespace
