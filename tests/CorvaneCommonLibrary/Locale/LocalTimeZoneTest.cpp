/*
 * Checks that PinLocalTimeZone points TZ at the system zone file when TZ is unset and leaves a
 * zone alone that is already set. Both tests take the UTC offsets before the call and compare them
 * afterwards, since pinning must not change any conversion.
 */
#include <Locale/LocalTimeZone.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <ScopedTimeZone.h>

#include <string>
#include <vector>

namespace {

// Returns seconds east of UTC, 3600 for one hour, at fixed instants, so the result does not depend
// on the day of the run.
std::vector<int> Offsets()
{
    std::vector<int> offsets;
    // Winter and summer of one year, so a zone with daylight saving shows both.
    for (qint64 ms : {1704067200000LL, 1719792000000LL, 1735689600000LL})
        offsets.push_back(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc());
    return offsets;
}

} // namespace

TEST(LocalTimeZone, AnUnsetZoneNamesTheSystemFileAndConvertsAsBefore)
{
    CorvaneTest::ScopedTimeZone scope(nullptr);
    const std::vector<int> before = Offsets();
    // Must be read before the pin, which changes the variable Qt takes the zone from.
    const QByteArray zoneBefore = QTimeZone::systemTimeZoneId();
    const bool pinned = Corvane::PinLocalTimeZone();
    if (!pinned)
        GTEST_SKIP() << "this machine has no /etc/localtime";
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(Offsets(), before);
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zoneBefore);
}

TEST(LocalTimeZone, AZoneTheUserSetIsKept)
{
    for (const char* zone : {"UTC", "Europe/Berlin", ""}) {
        CorvaneTest::ScopedTimeZone scope(zone);
        const std::vector<int> before = Offsets();
        EXPECT_FALSE(Corvane::PinLocalTimeZone()) << zone;
        EXPECT_EQ(qgetenv("TZ"), QByteArray(zone));
        EXPECT_EQ(Offsets(), before) << zone;
    }
}
