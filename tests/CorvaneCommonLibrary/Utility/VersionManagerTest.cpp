/*
 * Drives two integer flags through their setters and the Qt property system, and records the
 * change signals to show that values such as 2 and -1 are stored as 1 and that a repeat sends
 * nothing.
 */
#include "Utility/VersionManager.h"

#include <gtest/gtest.h>

#include <QVariant>

using Corvane::VersionManager;

namespace {

TEST(VersionManager, FlagsReadAsZeroOrOneAndSignalOnlyChanges)
{
    VersionManager manager;
    std::vector<bool> korean;
    std::vector<bool> partner;
    QObject::connect(&manager, &VersionManager::isKoreanChanged, [&korean](bool value) { korean.push_back(value); });
    QObject::connect(&manager, &VersionManager::z4SupportChanged,
                     [&partner](bool value) { partner.push_back(value); });
    EXPECT_EQ(manager.isKorean(), 0);
    EXPECT_EQ(manager.z4Support(), 0);

    manager.setIsKorean(2);
    EXPECT_EQ(manager.isKorean(), 1);
    // The 2 was stored as 1, so this is no change; only the 0 after it adds a second signal.
    manager.setIsKorean(1);
    manager.setIsKorean(0);
    manager.setZ4Support(0);
    manager.setProperty("z4Support", -1);
    EXPECT_EQ(manager.property("z4Support").toInt(), 1);
    EXPECT_EQ(korean, (std::vector<bool>{true, false}));
    EXPECT_EQ(partner, std::vector<bool>{true});
    EXPECT_EQ(VersionManager::Instance(), VersionManager::Instance());
}

} // namespace
