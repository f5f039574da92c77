// When a web tile hands its stored credentials to the page engine.

#include "WebPageAuthPolicy.h"

#include <gtest/gtest.h>

namespace {
using namespace Corvane::Media;
using D = WebPageAuthPolicy::Decision;

TEST(WebPageAuthPolicy, OnlyThePagesOwnServerGetsTheCredentials)
{
    struct Case { const char* page; const char* request; bool useAuth; bool plainHttp; bool proxy; bool again; D decision; };
    const Case cases[] = {
        {"https://cam.local/view", "https://cam.local/other", true, false, false, false, D::Answer},
        {"https://cam.local/view", "https://CAM.local:443/x", true, false, false, false, D::Answer},
        {"https://cam.local/view", "https://cam.local/x", false, false, false, false, D::EngineDefault},
        {"https://cam.local/view", "https://evil.example/x", true, false, false, false, D::Refuse},
        {"https://cam.local/view", "https://cam.local:8443/x", true, false, false, false, D::Refuse},
        {"https://cam.local/view", "http://cam.local/x", true, true, false, false, D::Refuse},
        {"http://cam.local/view", "http://cam.local/x", true, false, false, false, D::Refuse},
        {"http://cam.local/view", "http://cam.local:80/x", true, true, false, false, D::Answer},
        {"https://cam.local/view", "https://cam.local/x", true, false, true, false, D::Refuse},
        {"https://cam.local/view", "https://cam.local/x", true, false, false, true, D::Refuse},
        {"ftp://cam.local/view", "ftp://cam.local/x", true, true, false, false, D::Refuse},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebPageAuthPolicy::decide(QUrl(c.page), QUrl(c.request), c.useAuth, c.plainHttp, c.proxy, c.again),
                  c.decision)
            << c.page << " " << c.request;
}

} // namespace
