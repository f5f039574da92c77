#include "cgis/CgiUri.h"

#include <gtest/gtest.h>

using Corvane::Device::CgiUri;

// Log lines carry request URIs: the values that are secrets never do.
TEST(CgiUriRedaction, SecretQueryValuesAreMaskedAndTheRestKept)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=control&Mode=Renew&UpgradeToken=ab12",
         "/vlk-cgi/media.cgi?msubmenu=cameraupgrade&action=control&Mode=Renew&UpgradeToken=***"},
        {"/x.cgi?Password=p%26w&User=admin&NewPwd=z&Key=k&KeyFrame=1",
         "/x.cgi?Password=***&User=admin&NewPwd=***&Key=***&KeyFrame=1"},
        {"/x.cgi?upgradetoken=", "/x.cgi?upgradetoken=***"},
        {"/x.cgi?Token", "/x.cgi?Token"},
        {"/x.cgi?a=1&&b=2", "/x.cgi?a=1&&b=2"},
        {"/x.cgi?", "/x.cgi?"},
        {"/no/query", "/no/query"},
    };
    for (const auto& [uri, logged] : cases)
        EXPECT_EQ(CgiUri::Redacted(uri), logged) << uri;
}
