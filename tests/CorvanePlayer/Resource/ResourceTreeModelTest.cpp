// The local-file tree over real folders, always under the model tester, with
// the real signature verifier checking exports of the export writer.

#include "PlayerTestSupport.h"
#include "Resource/BaseTreeItemInfo.h"
#include "Resource/ResourceTreeModel.h"
#include "Resource/TreeItemModel.h"
#include "SignatureVerifier/SignatureVerifier.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace Corvane::Player;
using PlayerTest::ExportKind;

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failure here ends
// the helper, not the calling test.
void Touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns a set because the tests make no claim about the order of the rows. A set also hides
// duplicates, so fileCount is checked separately where they matter.
QSet<QString> ListedNames(const ResourceTreeModel& model)
{
    QSet<QString> names;
    for (int row = 0; row < model.fileCount(); ++row)
        names.insert(model.localFileRoot()->child(row)->info()->displayName());
    return names;
}

// Records the URLs the desktop services are asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The desktop services call this by its name, so it must stay a slot taking one QUrl and keep
    // the name "open" given to setUrlHandler.
    void open(const QUrl& url) { urls.append(url); }
};

// Gives each test its own empty folder and a fresh model. The tester is declared last, so it is
// destroyed before the model it watches, and the folder is removed after both.
class ResourceTreeModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Fatal mode aborts at the first broken model rule, such as a row change that was not
        // announced, so the tests need no checks of their own for that.
        m_tester = std::make_unique<QAbstractItemModelTester>(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The URL text under which the tree files a node; findItem and verifySignature are given this
    // form, not the path.
    QString Url(const QString& name) const { return QUrl::fromLocalFile(m_folder.filePath(name)).toString(); }

    QTemporaryDir m_folder;
    ResourceTreeModel m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace

TEST_F(ResourceTreeModelTest, ListsTheMediaFilesDirectlyInTheFolder)
{
    // Extensions match in either case, so E.MP4 and pic.JPEG are listed and c.txt is not. With
    // sub/d.mp4 left out as well, six of the eight files remain.
    for (const char* name : {"a.mp4", "b.kvx", "c.txt", "E.MP4", "x y#1.png", "old.qel", "pic.JPEG"})
        Touch(m_folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("sub")));
    Touch(m_folder.filePath(QStringLiteral("sub/d.mp4")));

    // The spy must exist before initializeTree, since the signal is emitted during that call.
    QSignalSpy expand(&m_model, &ResourceTreeModel::expandRoot);
    m_model.initializeTree(m_folder.path());
    EXPECT_EQ(expand.size(), 1);
    // Names are the URL text's last part: "#" stays encoded, the view
    // decodes it.
    EXPECT_EQ(ListedNames(m_model), (QSet<QString>{"a.mp4", "b.kvx", "E.MP4", "x y%231.png", "old.qel", "pic.JPEG"}));
    const QString first = m_model.getFirstMediaFileUrl();
    // The first file's URL has to be usable as a key for findItem, whichever file comes first.
    EXPECT_NE(m_model.findItem(first), nullptr) << first.toStdString();
    const TreeItemModel* node = m_model.findItem(Url(QStringLiteral("x y#1.png")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->info()->itemType(), 18);
    EXPECT_EQ(node->info()->itemStatus(), 1);
    EXPECT_EQ(m_model.localFileRoot()->info()->itemType(), 16);
    // The one top-level row is the local-file root; the files are its children.
    EXPECT_EQ(m_model.rowCount(), 1);
    // 257 is Qt::UserRole + 1, and views bind to the role by the name "display".
    EXPECT_EQ(m_model.roleNames().value(257), QByteArray("display"));

    // Listing again rebuilds: one node and one entry per file.
    m_model.reloadFileItems(m_folder.path());
    // Appending instead of rebuilding would give twelve here.
    EXPECT_EQ(m_model.fileCount(), 6);
}

TEST_F(ResourceTreeModelTest, FoldersWithoutMediaGiveAnEmptyTree)
{
    Touch(m_folder.filePath(QStringLiteral("a.mp4")));
    m_model.initializeTree(m_folder.path());
    // The tree is filled first, so the empty results below prove that old nodes are cleared.
    ASSERT_EQ(m_model.fileCount(), 1);
    Touch(m_folder.filePath(QStringLiteral("notes.txt")));
    // No folder at all, a folder that does not exist, and a path that names a file.
    const QString cases[] = {QString(), m_folder.filePath(QStringLiteral("missing")),
                             m_folder.filePath(QStringLiteral("notes.txt"))};
    for (const QString& folder : cases) {
        m_model.initializeTree(folder);
        EXPECT_EQ(m_model.fileCount(), 0) << folder.toStdString();
        EXPECT_TRUE(m_model.getFirstMediaFileUrl().isEmpty());
        // The root row stays even when it has no files below it.
        EXPECT_EQ(m_model.rowCount(), 1);
    }
}

TEST_F(ResourceTreeModelTest, FiveHundredFilesAreListed)
{
    for (int i = 0; i < 500; ++i)
        Touch(m_folder.filePath(QStringLiteral("clip%1.mp4").arg(i)));
    m_model.initializeTree(m_folder.path());
    EXPECT_EQ(m_model.fileCount(), 500);
}

TEST_F(ResourceTreeModelTest, VerifyShowsVerifyingThenTheResultOfTheCheck)
{
    QTemporaryDir certificates;
    ASSERT_TRUE(certificates.isValid());
    // The certificate must exist before the exports are written, because the signed ones need its
    // key file and password.
    const auto location = Corvane::SigningCertificate::LocationIn(certificates.path(), certificates.filePath("data"));
    QString password;
    ASSERT_TRUE(Corvane::SigningCertificate::Ensure(location, &password));
    for (auto [name, kind] : {std::pair{"good.kvx", ExportKind::Signed}, std::pair{"plain.kvx", ExportKind::Unsigned},
                              std::pair{"changed.kvx", ExportKind::Changed}})
        ASSERT_TRUE(PlayerTest::WriteExport(m_folder.path(), QString::fromUtf8(name), kind, location, password));
    Touch(m_folder.filePath(QStringLiteral("a.mp4")));
    // Named like an export, but its index does not hold together: no
    // different from an export whose index was changed, so "manipulated".
    Touch(m_folder.filePath(QStringLiteral("text.kvx")), "not an export at all");

    Corvane::SignatureVerifier verifier;
    // The source is a callback that reads the certificate file when it is called, and it refers to
    // `location`, which therefore has to outlive its use.
    verifier.setTrustedCertificateSource([&] { return PlayerTest::ReadAll(location.cerPath); });
    m_model.setSignatureVerifier(&verifier);
    m_model.initializeTree(m_folder.path());
    QSignalSpy finished(&m_model, &ResourceTreeModel::verifyFinished);

    const struct
    {
        const char* name;
        int status;
    } cases[] = {{"good.kvx", 4}, {"plain.kvx", 6}, {"changed.kvx", 5}, {"text.kvx", 5}};
    // The mp4 goes along to show that it is passed over: its status stays 1 and no result is
    // announced for it.
    QStringList urls{Url(QStringLiteral("a.mp4"))};
    for (const auto& c : cases)
        urls.append(Url(QString::fromUtf8(c.name)));
    m_model.verifySignature(urls);
    EXPECT_EQ(m_model.findItem(urls.first())->info()->itemStatus(), 1);
    // 7 is the status while a check is pending. It must be set within verifySignature, as no
    // events have been processed yet.
    for (const auto& c : cases)
        EXPECT_EQ(m_model.findItem(Url(QString::fromUtf8(c.name)))->info()->itemStatus(), 7) << c.name;

    // Five URLs were handed in, but four results are due, one for each kvx file.
    ASSERT_TRUE(PlayerTest::WaitFor([&] { return finished.size() == 4; }));
    for (const auto& c : cases)
        EXPECT_EQ(m_model.findItem(Url(QString::fromUtf8(c.name)))->info()->itemStatus(), c.status) << c.name;
    // Keyed by URL because the checks may finish in another order than they were started.
    QMap<QString, int> reported;
    for (const QList<QVariant>& signal : finished)
        reported.insert(signal.at(0).toString(), signal.at(1).toInt());
    EXPECT_EQ(reported.value(Url(QStringLiteral("good.kvx"))), 4);
    EXPECT_EQ(reported.value(Url(QStringLiteral("text.kvx"))), 5);
    // The verifier stores its results under the URL text too, so the tree and the store can be
    // asked with the same key.
    EXPECT_EQ(verifier.results().value(Url(QStringLiteral("text.kvx"))), 5);

    // A result for a file that left the tree changes nothing and is still
    // announced.
    m_model.initializeTree(QString());
    finished.clear();
    // Started on the verifier directly, since the emptied tree has no node to start from; the
    // model still passes the result on.
    verifier.startVerify(m_folder.filePath(QStringLiteral("good.kvx")));
    ASSERT_TRUE(PlayerTest::WaitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(m_model.fileCount(), 0);
}

TEST_F(ResourceTreeModelTest, OpenFolderOpensTheFilesOwnFolder)
{
    UrlRecorder recorder;
    // Takes the place of the real file manager, so no window opens and the requested URL can be
    // checked.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const struct
    {
        QString fileUrl;
        QString folder;
    } cases[] = {
        {QStringLiteral("file:///tmp/v/a.mp4"), QStringLiteral("/tmp/v")},
        // A "#" or a space in the folder's name is part of the folder.
        {QUrl::fromLocalFile(QStringLiteral("/tmp/x#1 y/a.mp4")).toString(), QStringLiteral("/tmp/x#1 y")},
    };
    for (const auto& c : cases) {
        recorder.urls.clear();
        m_model.openLocalDirPath(c.fileUrl);
        ASSERT_EQ(recorder.urls.size(), 1) << c.fileUrl.toStdString();
        // Comparing the decoded path shows that "%23" came through as part of the folder's name;
        // read as a fragment, the path would have ended at "/tmp/x".
        EXPECT_EQ(recorder.urls.first().toLocalFile(), c.folder);
    }
    // The handler is registered for the whole process and points to the local recorder, so it has
    // to go before the recorder does.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "ResourceTreeModelTest.moc"
