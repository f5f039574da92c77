// A web tile answers the page's Basic authentication from C++ with the
// stored credentials, only where the rule allows it.

#include "BasicAuthServer.h"
#include "GridQmlFixture.h"
#include "MediaLayoutItemViewModel.h"

#include <QTest>

namespace GridTest {
namespace {

using namespace Corvane::Media;

class WebItemAuth : public GridQml
{
protected:
    // A web tile whose page is on `server`, with stored credentials.
    QQuickItem* webTile(const BasicAuthServer& server, bool allowPlainHttp)
    {
        QVariant created = call("addNewWebpage", QStringLiteral("page-%1").arg(server.port()));
        auto* tile = qobject_cast<QQuickItem*>(created.value<QObject*>());
        if (!tile)
            return nullptr;
        auto* model = qobject_cast<MediaLayoutItemViewModel*>(tile->property("itemModel").value<QObject*>());
        tile->setProperty("allowPlainHttpAuth", allowPlainHttp);
        model->setWebPageUseAuth(true);
        model->setWebPageUser(QStringLiteral("viewer"));
        model->setWebPagePassword(QStringLiteral("s3cret"));
        model->setWebPageUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.port())));
        return tile;
    }
    QObject* authenticator(QQuickItem* tile) { return tile->property("authenticator").value<QObject*>(); }
};

TEST_F(WebItemAuth, AnswersThePagesOwnServerOnceWhenAllowed)
{
    ASSERT_NO_FATAL_FAILURE(load(800, 600));
    BasicAuthServer server("viewer", "s3cret");
    QQuickItem* tile = webTile(server, true);
    ASSERT_NE(tile, nullptr);
    // The password is not a property QML can read.
    EXPECT_FALSE(tile->property("itemModel").value<QObject*>()->property("webPagePassword").isValid());

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.pagesServed() > 0; }, 60000));
    EXPECT_EQ(server.authorizations().front(), "Basic " + QByteArray("viewer:s3cret").toBase64());
    EXPECT_EQ(authenticator(tile)->property("answeredCount").toInt(), 1);
    EXPECT_EQ(authenticator(tile)->property("refusedCount").toInt(), 0);
}

TEST_F(WebItemAuth, RefusesPlainHttpWithoutTheUsersConsent)
{
    ASSERT_NO_FATAL_FAILURE(load(800, 600));
    BasicAuthServer server("viewer", "s3cret");
    QQuickItem* tile = webTile(server, false);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return authenticator(tile)->property("refusedCount").toInt() > 0; }, 60000));
    EXPECT_EQ(authenticator(tile)->property("answeredCount").toInt(), 0);
    EXPECT_TRUE(server.authorizations().isEmpty());
    EXPECT_EQ(server.pagesServed(), 0);
}

TEST_F(WebItemAuth, AWrongPasswordFailsInsteadOfBeingOfferedAgain)
{
    ASSERT_NO_FATAL_FAILURE(load(800, 600));
    BasicAuthServer server("viewer", "other");
    QQuickItem* tile = webTile(server, true);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return authenticator(tile)->property("refusedCount").toInt() > 0; }, 60000));
    EXPECT_EQ(authenticator(tile)->property("answeredCount").toInt(), 1);
    EXPECT_EQ(server.authorizations().size(), 1);
    EXPECT_EQ(server.pagesServed(), 0);
}

} // namespace
} // namespace GridTest
