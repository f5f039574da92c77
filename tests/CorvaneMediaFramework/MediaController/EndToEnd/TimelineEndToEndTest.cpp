// The timeline models on the viewer's real road: the viewer's link, the Qt
// bridge, the core and the device client against the device emulator, whose
// recordings come from a file written here (two overlapping ids on channel
// 1, a channel 2 that keeps recording), and whose thumbnails and snapshots
// are decodable JPEG pictures.

#include <MediaController/CalendarTimelineModel.h>
#include <MediaController/GraphAreaModel.h>
#include <MediaController/MediaControlModel.h>
#include <MediaController/MediaControllerRegistration.h>
#include <MediaController/ThumbnailModel.h>
#include <Player/CorvaneMediaPlayer.h>

#include <QCoreServiceMediaLink.h>
#include <Requests/DeviceMaintenanceRequests.h>
#include <Responses/DeviceMaintenanceResponses.h>
#include <ViewerCoreRig.h>

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Corvane::Media::CalendarTimelineModel;
using Corvane::Media::CorvaneMediaPlayer;
using Corvane::Media::GraphAreaModel;
using Corvane::Media::MediaControlModel;
using Corvane::Media::SelectedTimeline;
using Corvane::Media::ThumbnailModel;
using CorvaneTest::ViewerCoreRig;

namespace {

// A frame of `window` once it has really been drawn; null when none came.
QImage GrabFrame(QQuickWindow& window)
{
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    window.update();
    QElapsedTimer clock;
    clock.start();
    while (!swapped && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    return window.grabWindow();
}

constexpr qint64 kMinute = 60000;

// Seconds since 1970 of a UTC time on the test day, 2024-03-10.
qint64 Utc(int hour, int minute = 0, int day = 10, int month = 3)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

QJsonArray Period(qint64 start, qint64 end, const char* type)
{
    return QJsonArray{start, end, QString::fromLatin1(type)};
}

// The recorder's recordings: channel 1 (index 0) holds ids 1 and 2, which
// overlap from 11:00 to 12:15, and days of February to April for the
// calendar; channel 2 (index 1) keeps recording from 10 April 11:00 on (the
// recorder's latest recording), one minute per wall second.
QByteArray Recordings()
{
    QJsonArray first{Period(Utc(12, 0, 27, 2), Utc(12, 30, 27, 2), "Normal"),
                     Period(Utc(12, 0, 5), Utc(12, 30, 5), "Normal"),
                     Period(Utc(10), Utc(11, 30), "Normal"),
                     Period(Utc(11, 30), Utc(12), "MotionDetection"),
                     Period(Utc(12, 30), Utc(13), "AlarmInput"),
                     Period(Utc(12, 0, 20), Utc(12, 30, 20), "Normal"),
                     Period(Utc(12, 0, 2, 4), Utc(12, 30, 2, 4), "Normal")};
    // Appended, not braced: a braced list of one array copies that array.
    QJsonArray second;
    second.append(Period(Utc(11), Utc(12, 15), "Normal"));
    QJsonObject channel1{{"ids", QJsonArray{1, 2}}, {"periods", QJsonObject{{"1", first}, {"2", second}}}};
    QJsonArray third;
    third.append(Period(Utc(10, 0, 10, 4), Utc(11, 0, 10, 4), "Normal"));
    QJsonObject channel2{{"ids", QJsonArray{1}}, {"periods", QJsonObject{{"1", third}}}};
    QJsonObject root{{"channels", QJsonObject{{"0", channel1}, {"1", channel2}}},
                     {"growRate", 60},
                     {"growChannels", QJsonArray{1}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The viewer's link, watching the thumbnail requests it carries.
class WatchingLink : public Corvane::Viewer::QCoreServiceMediaLink
{
public:
    using QCoreServiceMediaLink::QCoreServiceMediaLink;

    struct Counts
    {
        int strips = 0;
        int hovered = 0;
        int maxStrips = 0;
        int maxHovered = 0;
        std::map<std::pair<std::string, qint64>, int> asked; // (channel_id, from) -> times
        std::vector<qint64> stripSentAt;                     // ms of a monotonic clock
        int lastError = -1;                                  // of the last thumbnail answer
        std::size_t lastBytes = 0;
    };
    Counts counts;
    QElapsedTimer clock;

protected:
    void SendRequest(QObject* receiver, const std::shared_ptr<Corvane::RequestBase>& request, CoreCall call,
                     Reply reply) override
    {
        const auto thumbnail = std::dynamic_pointer_cast<Corvane::Device::DeviceThumbnailRequest>(request);
        if (thumbnail) {
            const bool strip = thumbnail->fromDate != thumbnail->toDate;
            int& inFlight = strip ? counts.strips : counts.hovered;
            ++inFlight;
            counts.maxStrips = std::max(counts.maxStrips, counts.strips);
            counts.maxHovered = std::max(counts.maxHovered, counts.hovered);
            if (strip) {
                ++counts.asked[{thumbnail->channelID + "_" + std::to_string(thumbnail->overlappedId),
                                thumbnail->fromDate}];
                counts.stripSentAt.push_back(clock.elapsed());
            }
            Reply inner = std::move(reply);
            reply = [this, strip, inner](const std::shared_ptr<Corvane::ResponseBase>& response) {
                --(strip ? counts.strips : counts.hovered);
                counts.lastError = response ? static_cast<int>(response->errorCode) : -2;
                if (auto picture = std::dynamic_pointer_cast<Corvane::Device::DeviceThumbnailResponse>(response))
                    counts.lastBytes = picture->data.size();
                if (inner)
                    inner(response);
            };
        }
        QCoreServiceMediaLink::SendRequest(receiver, request, std::move(call), std::move(reply));
    }
};

bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000)
{
    return ViewerCoreRig::WaitFor(done, std::chrono::milliseconds(milliseconds));
}

// The recording views of the journal in the order the recorder got them:
// (view, query).
std::vector<std::pair<std::string, std::map<std::string, std::string>>> RecordingViews(const std::string& path)
{
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> found;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        const QString view = entry.value("recording").toString();
        if (view.isEmpty())
            continue;
        std::map<std::string, std::string> query;
        const QJsonObject fields = entry.value("query").toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            query[it.key().toStdString()] = it.value().toString().toStdString();
        found.emplace_back(view.toStdString(), std::move(query));
    }
    return found;
}

std::vector<std::map<std::string, std::string>> JournalOf(const std::string& path, const char* view)
{
    std::vector<std::map<std::string, std::string>> found;
    for (auto& [name, query] : RecordingViews(path))
        if (name == view)
            found.push_back(std::move(query));
    return found;
}

class TimelineEndToEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("TZ", "Europe/Berlin");
        Corvane::Media::RegisterMediaControllerTypes();
        s_dir = std::make_unique<CorvaneTest::TempDir>();
        QFile file(QString::fromStdString(s_dir->file("recordings.json")));
        file.open(QIODevice::WriteOnly);
        file.write(Recordings());
        file.close();
        ViewerCoreRig::Options options;
        options.channels = 2;
        options.emulatorArgs = {"--rec-file", s_dir->file("recordings.json"), "--rec-search-period", "--journal",
                                s_dir->file("journal.jsonl")};
        options.editFixture = [](const std::string& folder) {
            // A recorder that serves thumbnails.
            const std::string path = folder + "/attributes.xml";
            std::string attributes = CorvaneTest::ReadFile(path);
            const std::string video = "<cgi name=\"video\">";
            const auto at = attributes.find(video);
            if (at != std::string::npos)
                attributes.insert(at + video.size(), "<submenu name=\"thumbnail\"><action name=\"view\"/></submenu>");
            // ... and reports its recorded period by itself.
            const std::string utc = "<attribute name=\"SearchByUTCTime\" value=\"True\"/>";
            const auto search = attributes.find(utc);
            if (search != std::string::npos)
                attributes.insert(search, "<attribute name=\"SearchPeriod\" value=\"True\"/>");
            CorvaneTest::WriteFile(path, attributes);
        };
        options.makeLink = [](QCoreServiceManager* bridge) {
            auto link = std::make_shared<WatchingLink>(bridge);
            link->clock.start();
            return link;
        };
        s_rig = std::make_unique<ViewerCoreRig>(options);
        s_started = s_rig->start();
        if (s_started)
            CorvaneMediaPlayer::setCoreLink(s_rig->link());
    }
    static void TearDownTestSuite()
    {
        CorvaneMediaPlayer::setCoreLink(nullptr);
        s_rig.reset();
        s_dir.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_rig->error() << s_rig->logs(); }

    QString device() const { return QString::fromStdString(s_rig->deviceId()); }
    std::string journal() const { return s_dir->file("journal.jsonl"); }

    static std::unique_ptr<CorvaneTest::TempDir> s_dir;
    static std::unique_ptr<ViewerCoreRig> s_rig;
    static bool s_started;
};

std::unique_ptr<CorvaneTest::TempDir> TimelineEndToEndTest::s_dir;
std::unique_ptr<ViewerCoreRig> TimelineEndToEndTest::s_rig;
bool TimelineEndToEndTest::s_started = false;

TEST_F(TimelineEndToEndTest, OverlappingIdsPaintTheRecordGraph)
{
    ASSERT_TRUE(s_rig->link()->GetUserPermission().playback);
    Corvane::Core::Device record;
    ASSERT_TRUE(s_rig->link()->FindDevice(s_rig->deviceId(), record));
    EXPECT_TRUE(record.capability.supportSearchPeriod);
    EXPECT_TRUE(record.capability.supportThumbnail);
    MediaControlModel control;
    GraphAreaModel graph;
    graph.connectMediaControlModelSignals(&control);
    control.setSelectedChannel(device(), "1", -1, 0);
    ASSERT_TRUE(WaitFor([&] { return graph.getOverlappedIdList(qulonglong(Utc(11, 30) * 1000)).size() == 2; }))
        << s_rig->logs();
    EXPECT_EQ(control.selectedOverlappedID(), 1);
    control.setRecordingTypeFilter(0xFFFFFFFFu & ~4u); // AlarmInput hidden

    // 09:00 to 14:00 on 300 px: one pixel a minute.
    graph.refreshGraphDataList(Utc(9) * 1000, Utc(14) * 1000, 300, control.selectedOverlappedID());
    const QImage image = graph.graphImage();
    ASSERT_EQ(image.size(), QSize(300, 6));
    const auto colour = [&](int x) { return QColor(image.pixel(x, 3)); };
    EXPECT_EQ(colour(30), QColor(49, 49, 49));
    EXPECT_EQ(colour(100), QColor(141, 198, 63)); // id 1, Normal
    EXPECT_EQ(colour(165), QColor(255, 0, 0));    // id 1, motion
    EXPECT_EQ(colour(200), QColor(49, 49, 49));   // id 2 hidden under the overlap
    EXPECT_NEAR(colour(225).red(), (255 * 76 + 49 * 179) / 255, 2); // AlarmInput, filtered: alpha 76
    EXPECT_EQ(colour(270), QColor(49, 49, 49));
    ASSERT_EQ(graph.overlappedDataCount(), 1);
    EXPECT_FLOAT_EQ(graph.overlappedStartPosition(0), 120);
    EXPECT_FLOAT_EQ(graph.overlappedWidth(0), 75);

    // The seek rules on the emulator's periods: 12:10 lies in a gap before
    // the hidden AlarmInput period; the next shown one is on 20 March.
    EXPECT_EQ(graph.getValidSeekTime(1, Utc(12, 10) * 1000, true), qulonglong(Utc(12, 0, 20) * 1000));
    EXPECT_EQ(graph.getValidSeekTime(1, Utc(12, 10) * 1000, true, true), qulonglong(Utc(12, 30) * 1000));
    EXPECT_EQ(graph.getValidSeekTime(1, Utc(12, 10) * 1000, false), qulonglong(Utc(12) * 1000));
}

TEST_F(TimelineEndToEndTest, ReloadGrowsTheLastNormalBlock)
{
    MediaControlModel control;
    // The reload timer's minute shortened to four seconds: four recorded
    // minutes. Nothing here calls the reload; the model's own timer does.
    control.setReloadInterval(std::chrono::seconds(4));
    QSignalSpy updated(&control, &MediaControlModel::selectedTimelineUpdated);
    control.setSelectedChannel(device(), "2", -1, 0);
    ASSERT_TRUE(control.hasReloadTimer());
    ASSERT_TRUE(WaitFor([&] { return updated.count() >= 2; })) << s_rig->logs();
    ASSERT_EQ(updated.count(), 2) << "the timer fired before the first timeline came";
    const auto first = updated.last().at(0).value<SelectedTimeline>();
    ASSERT_EQ(first.count(1), 1u);
    const qint64 lastEnd = first.at(1).back().endTime;
    const qint64 periodEnd = control.cachedTimeline(device())->periodEnd;
    const std::size_t before = RecordingViews(journal()).size();

    ASSERT_TRUE(WaitFor([&] { return updated.count() >= 3; })) << s_rig->logs();
    const auto grown = updated.last().at(0).value<SelectedTimeline>().at(1);
    EXPECT_GT(grown.back().endTime, lastEnd + 2 * kMinute);
    EXPECT_EQ(grown.size(), first.at(1).size()); // extended, not appended

    // The period view first, then one timeline from the later of the last
    // block's end and a minute before the period's old end.
    const auto views = RecordingViews(journal());
    std::vector<std::string> order;
    std::map<std::string, std::string> timeline;
    for (std::size_t i = before; i < views.size(); ++i) {
        order.push_back(views[i].first);
        if (views[i].first == "timeline")
            timeline = views[i].second;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"searchrecordingperiod", "timeline"}));
    const qint64 from = std::max(periodEnd - kMinute, lastEnd) / 1000;
    EXPECT_EQ(timeline["FromDate"],
              QDateTime::fromSecsSinceEpoch(from, Qt::UTC).toString("yyyy-MM-ddThh:mm:ssZ").toStdString());
}

TEST_F(TimelineEndToEndTest, CalendarMarksExactlyTheRecordedDays)
{
    MediaControlModel control;
    CalendarTimelineModel calendar;
    calendar.connectMediaControlModelSignals(&control);
    QSignalSpy found(&control, &MediaControlModel::calendarSearchFinished);
    control.setSelectedChannel(device(), "1", -1, 0);
    const std::size_t before = JournalOf(journal(), "calendarsearch").size();
    control.refreshCalendar({device() + "_1"}, 2024, 3, true);
    ASSERT_TRUE(WaitFor([&] { return found.count() == 3; })) << s_rig->logs();
    const auto months = JournalOf(journal(), "calendarsearch");
    ASSERT_EQ(months.size(), before + 3);
    std::vector<std::string> asked;
    for (std::size_t i = before; i < months.size(); ++i)
        asked.push_back(months[i].at("Month"));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"2024-02", "2024-03", "2024-04"}));

    std::vector<QDate> marked;
    for (QDate day(2024, 2, 1); day < QDate(2024, 5, 1); day = day.addDays(1))
        if (calendar.hasRecordForDate(day))
            marked.push_back(day);
    EXPECT_EQ(marked, (std::vector<QDate>{{2024, 2, 27}, {2024, 3, 5}, {2024, 3, 10}, {2024, 3, 20}, {2024, 4, 2}}));
}

TEST_F(TimelineEndToEndTest, ThumbnailsArriveDecodedWithoutFloodingTheRecorder)
{
    auto link = s_rig->linkAs<WatchingLink>();
    ASSERT_TRUE(link);
    ThumbnailModel model;
    const qint64 start = Utc(10) * 1000;
    // Read before the call that resets: the strips' timer starts inside it.
    const qint64 resetAt = link->clock.elapsed();
    model.refreshTimelineThumbnail(device(), "1", 1, start, start + 60 * kMinute, 1000, 50);
    EXPECT_EQ(model.thumbnailWidth(), 88);
    EXPECT_EQ(model.thumbnailHeight(), 50);
    ASSERT_TRUE(model.thumbnailCap());
    ASSERT_NE(model.layout(model.currentKey()), nullptr);
    EXPECT_EQ(model.layout(model.currentKey())->columns, 12);
    // A redraw before the first strip came would start over (a new layout).
    ASSERT_TRUE(WaitFor([&] { return link->counts.lastError != -1 && link->counts.strips == 0; }))
        << s_rig->logs();
    EXPECT_EQ(link->counts.lastError, 0);
    model.refreshTimelineThumbnail(device(), "1", 1, start, start + 60 * kMinute, 1000, 50);
    ASSERT_FALSE(model.frontThumbnail().isNull()) << link->counts.lastBytes;
    EXPECT_EQ(model.frontThumbnail().size(), QSize(88 * 12, 50));
    ASSERT_FALSE(link->counts.stripSentAt.empty());
    // The 600 ms wait is a coarse timer, which may fire up to 5 % early.
    EXPECT_GE(link->counts.stripSentAt.front() - resetAt, 565);

    // Scroll a day in steps of ten minutes, hovering as the mouse would.
    for (qint64 at = start; at < start + 24 * 60 * kMinute; at += 10 * kMinute) {
        model.refreshTimelineThumbnail(device(), "1", 1, at, at + 60 * kMinute, 1000, 50);
        model.refreshHoveredThumbnail(device(), "1", 1, at + 30 * kMinute + 250, false);
        model.refreshHoveredThumbnail(device(), "1", 1, at + 31 * kMinute, false);
        QTest::qWait(20);
    }
    ASSERT_TRUE(WaitFor([&] { return link->counts.strips == 0 && link->counts.hovered == 0; }));
    EXPECT_LE(link->counts.maxStrips, 2);
    EXPECT_LE(link->counts.maxHovered, 1);
    for (const auto& [key, times] : link->counts.asked)
        EXPECT_EQ(times, 1) << key.first << " " << key.second;
    EXPECT_GE(link->counts.asked.size(), 3u);
}

TEST_F(TimelineEndToEndTest, SnapshotPopUpShowsTheChannel)
{
    QQmlEngine engine;
    QQuickWindow window;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/MediaController/ThumbnailPopupView.qml")));
    std::unique_ptr<QQuickItem> popup(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(popup) << component.errorString().toStdString();
    window.resize(370, 340);
    popup->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMetaObject::invokeMethod(popup.get(), "showFor", Q_ARG(QVariant, QVariant(device() + "_1")));
    ASSERT_TRUE(WaitFor([&] { return popup->isVisible(); })) << s_rig->logs();
    auto* channel = popup->findChild<QObject*>(QStringLiteral("thumbnailPopupChannel"));
    auto* address = popup->findChild<QObject*>(QStringLiteral("thumbnailPopupAddress"));
    ASSERT_TRUE(channel && address);
    EXPECT_EQ(channel->property("text").toString(), QStringLiteral("CH-01"));
    EXPECT_EQ(address->property("text").toString(), QStringLiteral("IP: 127.0.0.1"));
    // Qt Quick's frames can be grabbed under a display (xvfb-run with Mesa),
    // not on the offscreen platform the test runner sets.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "the pop-up's screenshot needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    const QImage shot = GrabFrame(window);
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS));
    shot.save(QStringLiteral(CORVANE_MEDIA_CONTROLLER_SCREENSHOTS "/thumbnail_popup.png"));
    // The snapshot's grey blocks fill the picture area, not the background.
    EXPECT_NE(QColor(shot.pixel(185, 200)), QColor(0x1e, 0x1e, 0x1e));
}

} // namespace
