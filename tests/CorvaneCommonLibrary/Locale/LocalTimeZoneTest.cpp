#include <Locale/LocalTimeZone.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Runs with TZ as given (unset when null) and puts it back afterwards.
class TzScope {
public:
    explicit TzScope(const char* value)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        if (value)
            qputenv("TZ", value);
        else
            qunsetenv("TZ");
        tzset();
    }
    ~TzScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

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
    TzScope scope(nullptr);
    const std::vector<int> before = Offsets();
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
        TzScope scope(zone);
        const std::vector<int> before = Offsets();
        EXPECT_FALSE(Corvane::PinLocalTimeZone()) << zone;
        EXPECT_EQ(qgetenv("TZ"), QByteArray(zone));
        EXPECT_EQ(Offsets(), before) << zone;
    }
}
