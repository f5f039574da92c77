// The table of event-type categories that the rule engine and the
// notification filter share.

#include <Records/EventTypeCategories.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Corvane::EventTypeCategories;

TEST(EventTypeCategories, SixtyTwoTypesInNineteenCategoriesEachTypeOnce)
{
    std::size_t types = 0;
    std::set<std::string> seen;
    for (const auto& [category, members] : TypesByCategory()) {
        types += members.size();
        for (const auto& type : members) {
            EXPECT_TRUE(seen.insert(type).second) << type << " is in two categories";
            EXPECT_EQ(CategoryOf(type), category);
            EXPECT_TRUE(CategoryHoldsType(category, type));
        }
    }
    EXPECT_EQ(TypesByCategory().size(), 19u);
    EXPECT_EQ(types, 62u);
    EXPECT_EQ(CategoryByType().size(), 62u);
}

TEST(EventTypeCategories, Lookups)
{
    const struct
    {
        std::string name;
        std::string category;
        std::vector<std::string> types;
    } lines[] = {
        {"SystemEvent.LeftFanError", "DeviceFanStatus", {"SystemEvent.LeftFanError"}},
        {"LowFps", "Overload", {"LowFps"}},
        {"AlarmInput", "AlarmInput", {"AlarmInput", "NetworkAlarmInput"}},
        {"Videoloss", "Videoloss", {"Videoloss", "Videoloss.Start", "Videoloss.End"}},
        // Exact and case-sensitive: anything else stands for itself.
        {"SystemEvent.fanerror", "SystemEvent.fanerror", {"SystemEvent.fanerror"}},
        {"VendorSpecific.Event", "VendorSpecific.Event", {"VendorSpecific.Event"}},
        {"", "", {""}},
    };
    for (const auto& line : lines) {
        EXPECT_EQ(CategoryOf(line.name), line.category) << line.name;
        EXPECT_EQ(TypesOf(line.name), line.types) << line.name;
    }
    EXPECT_TRUE(CategoryHoldsType("VideoAnalytics", "VideoAnalytics.Passing"));
    EXPECT_FALSE(CategoryHoldsType("VideoAnalytics", "Tracking.Start"));
    EXPECT_TRUE(CategoryHoldsType("VendorSpecific.Event", "VendorSpecific.Event"));
    EXPECT_FALSE(CategoryHoldsType("VendorSpecific.Event", "vendorspecific.event"));
}

} // namespace
