// The viewer's link from the media framework to the core over the Qt
// bridge (with the bridge's stand-in core): requests carry the login id and
// are answered in the asking object's thread, never after it is gone; events
// reach subscribers; a missing bridge answers nothing and knows nothing.

#include "FakeCoreService.h"

#include <QCoreServiceMediaLink.h>

#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Settings/QLocalSettings.h>

#include <Events/CoreViewerEvents.h>
#include <Events/MediaDisconnectedEvent.h>
#include <Media/VideoSourceFrame.h>
#include <MediaWriter/KvxFileOutContext.h>
#include <MediaWriter/KvxFileParam.h>
#include <SignatureVerifier/SignatureVerifier.h>
#include <TestSupport.h>

#include <QObject>
#include <QUrl>
#include <QCoreApplication>
#include <QThread>
#include <Requests/DeviceMediaRequests.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace BridgeTest;
using Corvane::Viewer::QCoreServiceMediaLink;

namespace {

// Sends requests and events through a real bridge with a fake core behind it, and checks what
// arrives at each end. A request goes from the link through the bridge to the fake core, which
// records the call; the answer comes back to the receiver's thread through its event loop. Events
// take the opposite way, from the bridge to the link's subscribers. The tests therefore have to
// wait or process events before they look at a result, also when they expect that nothing arrives.
class MediaLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_shared<FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_link = std::make_unique<QCoreServiceMediaLink>(m_bridge.get());
    }

    // Members are destroyed in reverse order, so the link goes before the bridge it points to, and
    // the bridge before this test's hold on the core.
    std::shared_ptr<FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<QCoreServiceMediaLink> m_link;
};

// Makes a new request for each call and leaves the user name out, since the login has to come from
// the bridge. The media id is used later to recognise the request in the core.
std::shared_ptr<DeviceMediaOpenRequest> OpenRequest()
{
    auto request = std::make_shared<DeviceMediaOpenRequest>();
    request->deviceID = "dev-1";
    request->channelID = "2";
    request->mediaID = "m-1";
    return request;
}

} // namespace

TEST_F(MediaLinkTest, RequestCarriesTheLoginAndIsAnsweredInTheReceiversThread)
{
    // Must come before Send, as the recorded call is expected to carry this user name.
    m_bridge->Login(QStringLiteral("operator"), QStringLiteral("pw"), false, nullptr, {});
    // An error code is chosen so that the answer can be told from a default one: UserFull in the
    // callback shows that the core's own response came through.
    m_core->SetErrorCode("DeviceMediaOpen", ErrorCode::UserFull);
    QObject receiver;
    std::shared_ptr<ResponseBase> got;
    bool answered = false;
    m_link->Send<DeviceMediaOpenRequest>(&ICoreService::DeviceMediaOpen, &receiver, OpenRequest(),
                                         [&](const std::shared_ptr<ResponseBase>& response) {
                                             // Checked inside the callback, the one place where
                                             // the delivering thread can be seen.
                                             EXPECT_EQ(QThread::currentThread(), receiver.thread());
                                             got = response;
                                             answered = true;
                                         });
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->errorCode, ErrorCode::UserFull);
    const auto calls = m_core->CallsOf("DeviceMediaOpen");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].userName, "operator");
    // The fake core keeps requests by their base type, so the cast also proves that the right kind
    // was sent.
    auto sent = std::dynamic_pointer_cast<DeviceMediaOpenRequest>(calls[0].request);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->mediaID, "m-1");
}

TEST_F(MediaLinkTest, NoAnswerReachesAReceiverThatIsGoneAndAnEmptyReplyStillSends)
{
    // Lives outside the block because the callback holds a reference to it and could run after the
    // receiver has gone.
    bool answered = false;
    {
        // The receiver dies right after Send. No events are processed inside the block, so an
        // answer queued to this thread cannot be delivered before that.
        QObject receiver;
        m_link->Send<DeviceMediaCloseRequest>(&ICoreService::DeviceMediaClose, &receiver,
                                              std::make_shared<DeviceMediaCloseRequest>(),
                                              [&](const std::shared_ptr<ResponseBase>&) { answered = true; });
    }
    // With neither a receiver nor a callback there is nobody to answer, yet the request still has
    // to reach the core.
    m_link->Send<DeviceMediaControlRequest>(&ICoreService::DeviceMediaControl, nullptr,
                                            std::make_shared<DeviceMediaControlRequest>());
    m_core->Drain();
    ASSERT_TRUE(WaitFor([&] { return m_core->CallsOf("DeviceMediaControl").size() == 1; }));
    // Gives an answer that was queued by mistake its chance to run; without this, the check that
    // follows would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    // Just the answer is dropped: the close request itself did reach the core.
    EXPECT_EQ(m_core->CallsOf("DeviceMediaClose").size(), 1u);
}

TEST_F(MediaLinkTest, SubscribersHearEventsUntilTheyAreGone)
{
    int heard = 0;
    auto receiver = std::make_unique<QObject>();
    m_link->SubscribeEvents(receiver.get(), [&](const std::shared_ptr<EventBase>& event) {
        EXPECT_EQ(event->EventTypeId(), 7);
        ++heard;
    });
    auto event = std::make_shared<MediaDisconnectedEvent>();
    event->deviceID = "dev-1";
    event->mediaID = "m-1";
    // Hands the event straight to the bridge's handler, so the fake core plays no part here.
    m_bridge->onCoreServiceEvent(event);
    ASSERT_TRUE(WaitFor([&] { return heard == 1; }));
    // Destroying the receiver is the whole unsubscription. The same event is then sent again, and
    // the count has to stay at 1.
    receiver.reset();
    m_bridge->onCoreServiceEvent(event);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
}

TEST_F(MediaLinkTest, CacheSettingsAndRightsComeFromTheBridge)
{
    EXPECT_EQ(m_link->Settings(), m_bridge->Settings());
    Core::Device device;
    // The object cache has not been filled, so lookups return false and do not invent an entry.
    EXPECT_FALSE(m_link->FindDevice("nobody", device));
    Core::ChannelStatus status;
    EXPECT_FALSE(m_link->FindChannelStatus("nobody", "1", status));
    // Nobody is logged in: no rights.
    EXPECT_FALSE(m_link->GetUserPermission().playback);
    m_link->AddMediaResponseTime(120);
}

// Does without the fixture because the bridge has to be destroyed while the link lives on.
TEST(MediaLinkWithoutBridge, SendsNothingAndKnowsNothing)
{
    auto bridge = std::make_unique<QCoreServiceManager>(std::make_shared<FakeCoreService>());
    QCoreServiceMediaLink link(bridge.get());
    // The link was given a plain pointer, so it has to notice by itself that the bridge is gone.
    // Each call below must then fail quietly: no answer, no channel, no settings and no
    // subscription.
    bridge.reset();
    QObject receiver;
    bool answered = false;
    link.Send<DeviceMediaOpenRequest>(&ICoreService::DeviceMediaOpen, &receiver, OpenRequest(),
                                      [&](const std::shared_ptr<ResponseBase>&) { answered = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    Core::DeviceChannel channel;
    EXPECT_FALSE(link.FindChannel("dev-1", "1", channel));
    EXPECT_FALSE(link.Settings());
    EXPECT_FALSE(link.SubscribeEvents(&receiver, [](const std::shared_ptr<EventBase>&) {}));
}

// A check by the bridge's signature verifier reaches the tiles as the core
// event 10042 and stays in the results the link hands them.
TEST_F(MediaLinkTest, SignatureChecksReachSubscribersAndTheLinksResults)
{
    CorvaneTest::TempDir dir;
    Corvane::Media::KvxFileParam param;
    // Written without a signature on purpose, which leads to the result 6 expected below.
    param.useDigitalSignature = false;
    Corvane::Media::KvxFileOutContext context;
    context.setFileParam(QString::fromStdString(dir.path()), QStringLiteral("Export.kvx"), param);
    ASSERT_TRUE(context.InitializeFile());
    const std::string payload(100, 'k');
    auto frame = std::make_shared<Corvane::Media::VideoSourceFrame>(reinterpret_cast<const uint8_t*>(payload.data()),
                                                                    payload.size());
    frame->timestampMsec = 1709640125000;
    frame->frameType = 1;
    ASSERT_TRUE(context.WriteFrame(frame));
    // The file is closed before its path is read and the check starts, so the verifier sees a
    // finished file.
    context.CloseFile();
    const QString path = context.lastFilePath();
    const std::string url = QUrl::fromLocalFile(path).toString().toStdString();

    QObject receiver;
    std::vector<std::pair<std::string, int>> heard;
    m_link->SubscribeEvents(&receiver, [&](const std::shared_ptr<EventBase>& event) {
        // One subscription receives events of every kind, so the cast picks out the verify
        // results.
        if (const auto* result = dynamic_cast<const Core::UpdateVerifyResultEvent*>(event.get()))
            heard.emplace_back(result->filePath, result->result);
    });
    // An empty map means that a bridge is there but nothing has been checked yet. The last line of
    // the test shows the other case: a link without a bridge returns nullopt.
    EXPECT_EQ(m_link->SignatureVerifyResults(), (std::map<std::string, int>{}));
    m_bridge->Verifier()->startVerify(path);
    ASSERT_TRUE(WaitFor([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], std::make_pair(url, 6)); // not signed
    EXPECT_EQ(m_link->SignatureVerifyResults(), (std::map<std::string, int>{{url, 6}}));
    EXPECT_EQ(QCoreServiceMediaLink(nullptr).SignatureVerifyResults(), std::nullopt);
}
