// The local-file branch mirrors the recording folder and its direct
// sub-folders, follows the disk through the watcher, and shows signature
// states only from a verifier: without one a file stays "not verified".

#include "TreeTestSupport.h"

#include <TreeSignatureVerifier.h>

#include <Events/CoreViewerEvents.h>
#include <Export/FileWriteManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

using namespace TreeTest;

namespace {

// A dump's top-level entries, each with the indented lines under it, sorted.
std::vector<std::string> TopLevelEntries(const std::string& dump)
{
    std::vector<std::string> entries;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) == 0 && !entries.empty())
            entries.back() += "\n" + line;
        else
            entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class RecordingVerifier : public TreeSignatureVerifier
{
public:
    QMap<QString, int> results() const override { return stored; }
    void startVerify(const QString& nativePath) override { started.append(nativePath); }
    void cancelVerify(const QString& fileKey) override
    {
        cancelled.append(fileKey);
        stored.remove(fileKey);
    }
    QMap<QString, int> stored;
    QStringList started;
    QStringList cancelled;
};

class ResourceTreeLocalFilesTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        const QDir root(m_folder.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("s/t")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("empty")));
        Touch(root.filePath(QStringLiteral("a.mp4")));
        Touch(root.filePath(QStringLiteral("note.txt")));
        Touch(root.filePath(QStringLiteral("s/b.kvx")));
        Touch(root.filePath(QStringLiteral("s/t/c.mp4")));
        m_bridge->Settings()->setLocalRecordingPath(m_folder.path());
        Pump();
    }

    QString Key(const QString& relative) const
    {
        return QUrl::fromLocalFile(QDir(m_folder.path()).filePath(relative)).toString();
    }

    QTemporaryDir m_folder;
};

TEST_F(ResourceTreeLocalFilesTest, ListsTheFolderAndItsDirectSubFolders)
{
    ResourceTreeModel& model = MakeModel();
    model.reloadFileItems();
    EXPECT_EQ(Dump(model, model.localFileRoot()), "a.mp4 [18/1]\n"
                                                  "empty [17/1]\n"
                                                  "s [17/1]\n"
                                                  "  b.kvx [18/1]\n");
    EXPECT_NE(model.findItem(Key(QStringLiteral("a.mp4"))), nullptr);
    EXPECT_NE(model.findItem(Key(QStringLiteral("s"))), nullptr);
    EXPECT_EQ(model.findItem(Key(QStringLiteral("s/t"))), nullptr);
}

TEST_F(ResourceTreeLocalFilesTest, DeletingAFileRemovesItsNodeOnceTheWatcherFires)
{
    ResourceTreeModel& model = MakeModel();
    model.initializeTree();
    ASSERT_NE(model.findItem(Key(QStringLiteral("s/b.kvx"))), nullptr);

    const QString kvx = Key(QStringLiteral("s/b.kvx"));
    ASSERT_TRUE(QFile::remove(QDir(m_folder.path()).filePath(QStringLiteral("s/b.kvx"))));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !model.findItem(kvx); }));
    EXPECT_EQ(Dump(model, model.localFileRoot()), "a.mp4 [18/1]\nempty [17/1]\ns [17/1]\n");

    // The whole sub-folder goes, and comes back with its files.
    ASSERT_TRUE(QDir(QDir(m_folder.path()).filePath(QStringLiteral("s"))).removeRecursively());
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return !model.findItem(Key(QStringLiteral("s"))); }));
    EXPECT_EQ(Dump(model, model.localFileRoot()), "a.mp4 [18/1]\nempty [17/1]\n");
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("s")));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return model.findItem(Key(QStringLiteral("s"))); }));
    Touch(QDir(m_folder.path()).filePath(QStringLiteral("s/b.kvx")));
    ASSERT_TRUE(BridgeTest::WaitFor([&] { return model.findItem(kvx); }));
    EXPECT_EQ(Dump(model, model.localFileRoot()), "a.mp4 [18/1]\nempty [17/1]\ns [17/1]\n  b.kvx [18/1]\n");
}

TEST_F(ResourceTreeLocalFilesTest, WithoutAVerifierFilesStayNotVerified)
{
    ResourceTreeModel& model = MakeModel();
    model.reloadFileItems();
    const QString kvx = Key(QStringLiteral("s/b.kvx"));
    model.verifySignature({kvx});
    EXPECT_EQ(model.findItem(kvx)->itemInfo()->itemStatus(), 1);
}

TEST_F(ResourceTreeLocalFilesTest, SignatureStatesComeFromTheVerifierAndItsResults)
{
    RecordingVerifier verifier;
    const QString kvx = Key(QStringLiteral("s/b.kvx"));
    verifier.stored.insert(kvx, 5); // found manipulated at an earlier check
    ResourceTreeModel& model = MakeModel();
    model.setSignatureVerifier(&verifier);
    model.reloadFileItems();
    EXPECT_EQ(model.findItem(kvx)->itemInfo()->itemStatus(), 5);

    QString upper = kvx;
    upper.replace(QStringLiteral(".kvx"), QStringLiteral(".KVX"));
    model.verifySignature({Key(QStringLiteral("a.mp4")), kvx, upper});
    EXPECT_EQ(model.findItem(kvx)->itemInfo()->itemStatus(), 7);
    EXPECT_EQ(verifier.started.size(), 2); // the mp4 is not a signed export

    auto result = std::make_shared<UpdateVerifyResultEvent>();
    result->filePath = kvx.toStdString();
    result->result = 4;
    Deliver(result);
    EXPECT_EQ(model.findItem(kvx)->itemInfo()->itemStatus(), 4);

    result = std::make_shared<UpdateVerifyResultEvent>();
    result->filePath = kvx.toStdString();
    result->result = -1;
    Deliver(result);
    EXPECT_EQ(model.findItem(kvx)->itemInfo()->itemStatus(), 1);
    EXPECT_TRUE(verifier.cancelled.contains(kvx));
}

} // namespace

// Where exports end up: in the recording folder (made by the first export
// on a fresh installation) its files show in their place; any other folder
// shows as a folder of its own with its files, for the session.
TEST_F(ResourceTreeLocalFilesTest, EveryExportFolderIsListed)
{
    QTemporaryDir other;
    const QDir fresh(QDir(m_folder.path()).filePath(QStringLiteral("fresh")));
    m_bridge->Settings()->setLocalRecordingPath(fresh.path()); // not there yet
    Pump();
    ResourceTreeModel& model = MakeModel();
    model.initializeTree();
    EXPECT_EQ(Dump(model, model.localFileRoot()), "");

    Corvane::Media::FileWriteManager& exports = Corvane::Media::FileWriteManager::instance();
    ASSERT_TRUE(fresh.mkpath(QStringLiteral(".")));
    Touch(fresh.filePath(QStringLiteral("Lobby_20240305_130205_130235.kvx")));
    emit exports.endExport(QDir::toNativeSeparators(fresh.path()));
    Pump();
    EXPECT_EQ(Dump(model, model.localFileRoot()), "Lobby_20240305_130205_130235.kvx [18/1]\n");

    Touch(QDir(other.path()).filePath(QStringLiteral("Yard_20240305_130205_130235.mkv")));
    Touch(QDir(other.path()).filePath(QStringLiteral("notes.txt")));
    const QString deep = fresh.filePath(QStringLiteral("multi/Exports_20240305_130000"));
    ASSERT_TRUE(QDir().mkpath(deep));
    Touch(QDir(deep).filePath(QStringLiteral("Gate.kvx")));
    emit exports.endExport(other.path());
    emit exports.endExport(deep);
    Pump();
    const QString otherName = QFileInfo(other.path()).fileName();
    // Each entry with its files; the order they were found in depends on
    // when the folder watch reports "multi" (the panel sorts them).
    EXPECT_EQ(TopLevelEntries(Dump(model, model.localFileRoot())),
              TopLevelEntries(("Lobby_20240305_130205_130235.kvx [18/1]\nmulti [17/1]\n" + otherName
                               + " [17/1]\n  Yard_20240305_130205_130235.mkv [18/1]\n"
                                 "Exports_20240305_130000 [17/1]\n  Gate.kvx [18/1]\n")
                                  .toStdString()));
    // A new file in a listed folder shows once the watcher sees it.
    Touch(QDir(other.path()).filePath(QStringLiteral("Yard_20240305_140000_140030.kvx")));
    EXPECT_TRUE(BridgeTest::WaitFor([&] {
        return model.findItem(QUrl::fromLocalFile(QDir(other.path()).filePath(QStringLiteral("Yard_20240305_140000_140030.kvx"))).toString());
    }));
}

// The Local Files menu's "open media files": the chosen file shows under
// the branch (once, and only a media file); one the folder holds already is
// not listed twice.
TEST_F(ResourceTreeLocalFilesTest, AnOpenedMediaFileIsListed)
{
    QTemporaryDir other;
    const QString clip = QDir(other.path()).filePath(QStringLiteral("clip.mkv"));
    Touch(clip);
    Touch(QDir(other.path()).filePath(QStringLiteral("readme.txt")));
    ResourceTreeModel& model = MakeModel();
    model.reloadFileItems();
    model.addLocalFile(QUrl::fromLocalFile(clip).toString());
    model.addLocalFile(QUrl::fromLocalFile(clip).toString());
    model.addLocalFile(QUrl::fromLocalFile(QDir(other.path()).filePath(QStringLiteral("readme.txt"))).toString());
    model.addLocalFile(QUrl::fromLocalFile(QDir(m_folder.path()).filePath(QStringLiteral("a.mp4"))).toString());
    EXPECT_EQ(Dump(model, model.localFileRoot()), "a.mp4 [18/1]\n"
                                                  "empty [17/1]\n"
                                                  "s [17/1]\n"
                                                  "  b.kvx [18/1]\n"
                                                  "clip.mkv [18/1]\n");
    ASSERT_NE(model.findItem(QUrl::fromLocalFile(clip).toString()), nullptr);
    // Gone from the disk, gone from the tree.
    ASSERT_TRUE(QFile::remove(clip));
    model.reloadFileItems();
    EXPECT_EQ(model.findItem(QUrl::fromLocalFile(clip).toString()), nullptr);
}
