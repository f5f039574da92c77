// The local-file branch mirrors the recording folder and its direct
// sub-folders, follows the disk through the watcher, and shows signature
// states only from a verifier: without one a file stays "not verified".

#include "TreeTestSupport.h"

#include <TreeSignatureVerifier.h>

#include <Events/CoreViewerEvents.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <chrono>

using namespace TreeTest;

namespace {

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
