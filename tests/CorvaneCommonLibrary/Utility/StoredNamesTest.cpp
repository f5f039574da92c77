#include "Utility/StoredNames.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <string>

TEST(StoredNames, NamesTheDatabaseWouldChangeAreNotStorable)
{
    const struct
    {
        std::string utf8;
        bool storable;
    } cases[] = {
        {"Lobby", true},
        {"", true},
        {"caf\xc3\xa9 \xe2\x80\xae", true},
        {"in\xef\xbb\xbfside", true}, // only a leading mark is dropped
        {std::string("nul\0inside", 10), false},
        {std::string("\0", 1), false},
        {"\xef\xbb\xbf" "admin", false},
        {"\xef\xbb", true}, // not a whole mark
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Corvane::IsStorableName(c.utf8), c.storable) << c.utf8;
        const QString text = QString::fromUtf8(c.utf8.data(), static_cast<int>(c.utf8.size()));
        // Qt's decoder drops the leading mark itself; the typed text still holds it.
        const QString typed = c.utf8.rfind("\xef\xbb\xbf", 0) == 0 ? QChar(0xfeff) + text : text;
        EXPECT_EQ(Corvane::IsStorableName(typed), c.storable) << c.utf8;
    }
    EXPECT_EQ(Corvane::UnstorableNameText(),
              QStringLiteral("A name cannot hold a null character or begin with a byte order mark (U+FEFF)."));
}
