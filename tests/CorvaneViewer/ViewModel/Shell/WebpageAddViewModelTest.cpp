// The web-page editor against the stand-in core: the record it sends, the
// stored password never coming back, and the window's input checks.

#include "FakeCoreService.h"
#include <WebpageAddViewModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Core;

class WebpageEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        auto full = std::make_shared<FullInfoEvent>();
        Webpage page;
        page.webpageID = "w-1";
        page.name = "Intranet";
        page.url = "https://intranet.example/";
        page.useAuth = true;
        page.userName = "viewer";
        page.password = "page-secret";
        full->webpages["w-1"] = page;
        page.webpageID = "w-2";
        page.useAuth = false;
        full->webpages["w-2"] = page;
        m_bridge->DB()->UpdateByEvent(full);
        m_editor = std::make_unique<WebpageAddViewModel>(m_bridge.get());
    }

    std::vector<Webpage> Sent() const
    {
        m_core->Drain();
        std::vector<Webpage> out;
        for (const auto& call : m_core->CallsOf("SaveWebpage"))
            out.push_back(std::dynamic_pointer_cast<SaveWebpageRequest>(call.request)->webpage);
        return out;
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<WebpageAddViewModel> m_editor;
};

TEST_F(WebpageEditorTest, NewPagesGetNewIdsAndEditsKeepTheirs)
{
    m_editor->resetModel();
    m_editor->setWebpageName("Cam wiki");
    m_editor->setUrl("http://wiki.example");
    m_editor->setUserId("someone");
    m_editor->setUserPassword("pw");
    m_editor->saveWebpage();
    m_editor->saveWebpage();
    m_editor->setWebpage("w-1");
    m_editor->saveWebpage();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].webpageID.size(), 36u);
    EXPECT_NE(sent[0].webpageID, sent[1].webpageID);
    // Without authorisation no credentials are sent.
    EXPECT_EQ(sent[0].userName, "");
    EXPECT_EQ(sent[0].password, "");
    EXPECT_EQ(sent[2].webpageID, "w-1");
    EXPECT_EQ(sent[2].userName, "viewer");
    // The stored password was not loaded: a change needs it typed again.
    EXPECT_EQ(sent[2].password, "");
}

TEST_F(WebpageEditorTest, LoadingNeverBringsThePasswordBack)
{
    QSignalSpy password(m_editor.get(), &WebpageAddViewModel::userPasswordChanged);
    m_editor->setWebpage("w-1");
    EXPECT_EQ(m_editor->userId(), QStringLiteral("viewer"));
    EXPECT_TRUE(m_editor->userPassword().isEmpty());
    ASSERT_EQ(password.size(), 1);
    m_editor->setWebpage("w-2");
    EXPECT_TRUE(m_editor->userId().isEmpty());

    QSignalSpy named(m_editor.get(), &WebpageAddViewModel::webpageNameChanged);
    m_editor->setWebpageName("x");
    m_editor->setWebpageName("x");
    EXPECT_EQ(named.size(), 2);
}

TEST(WebpageInputTest, FirstFailingCheck)
{
    struct Case
    {
        const char* name;
        const char* url;
        bool useAuth;
        const char* id;
        const char* password;
        const char* error;
    };
    const std::vector<Case> cases{
        {"", "http://a", false, "", "", "Enter the name."},
        {" ", "http://a", false, "", "", ""},
        {"n", "", false, "", "", "Please check address."},
        {"n", "http://caf\u00e9.example", false, "", "", "Please check address."},
        {"n", "http://user:pw@host/", false, "", "", "Please check address."},
        {"n", "user@host", false, "", "", "Please check address."},
        {"n", "https://user:pa#ss@host/", false, "", "", "Please check address."},
        {"n", "http://user:pa/ss@host/", false, "", "", "Please check address."},
        {"n", "http://host:8080/", false, "", "", ""},
        {"n", "http://[::1]:8080/", false, "", "", ""},
        {"n", "http://[::1]/", false, "", "", ""},
        {"n", "http://host/page?mail=a@b", false, "", "", ""},
        {"n", "http://host", true, "", "pw", "Input ID"},
        {"n", "http://host", true, "id", "", "Please enter password."},
        {"n", "http://host", true, "id", "pw", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebpageAddViewModel::inputError(QString::fromUtf8(c.name), QString::fromUtf8(c.url), c.useAuth,
                                                  c.id, c.password),
                  QString::fromUtf8(c.error))
            << c.url;
}

} // namespace
