// The export dialog's model: channel lists from tiles and from channel
// strings, file names made safe, and the jobs a single- or multi-channel
// export hands to the export manager.

#include "FakeTimelineLink.h"

#include <MediaController/ExportVideoModel.h>
#include <Player/CorvaneMediaPlayer.h>

#include <CorvaneMediaParam.h>
#include <ErrorCode.h>
#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Corvane::Device::DeviceGetOverlappedIdRequest;
using Corvane::Device::DeviceGetOverlappedIdResponse;
using Corvane::Media::CorvaneMediaParam;
using Corvane::Media::CorvaneMediaPlayer;
using Corvane::Media::ExportParam;
using Corvane::Media::ExportVideoModel;

namespace {

// Records the players it would switch to live instead of opening streams.
class RecordingExportModel : public ExportVideoModel
{
public:
    // Jobs land in the vector in the order the model hands them over, so tests can check them by
    // index. The sink captures this, so it must not be called after the model is gone.
    RecordingExportModel()
    {
        setExportSink([this](const ExportParam& param) { jobs.push_back(param); });
    }
    std::vector<ExportParam> jobs;
    // Plain pointers without ownership, used for comparing addresses; a test may destroy a player
    // while the model still runs.
    std::vector<CorvaneMediaPlayer*> switched;

protected:
    void switchToLive(CorvaneMediaPlayer& player) override { switched.push_back(&player); }
};

// The defaults describe a camera tile showing live video; tests override the source or stream
// where the model has to treat a tile differently.
std::unique_ptr<CorvaneMediaPlayer> Player(const QString& device, const QString& channel,
                                           CorvaneMediaParam::SourceType source = CorvaneMediaParam::Camera,
                                           CorvaneMediaParam::StreamType stream = CorvaneMediaParam::LiveAuto)
{
    auto player = std::make_unique<CorvaneMediaPlayer>();
    player->mediaParam()->setSourceType(source);
    player->mediaParam()->setDeviceId(device);
    player->mediaParam()->setChannelId(channel);
    player->mediaParam()->setStreamType(stream);
    return player;
}

// Wraps the players as QObject pointers in variants, the form the model's list setter takes. The
// caller keeps ownership, so a player can be destroyed while the model still knows of it.
QVariantList Players(const std::vector<CorvaneMediaPlayer*>& players)
{
    QVariantList list;
    for (CorvaneMediaPlayer* player : players)
        list.append(QVariant::fromValue<QObject*>(player));
    return list;
}

// Builds a successful answer; a test that wants a failure sets errorCode on it afterwards.
std::shared_ptr<DeviceGetOverlappedIdResponse> Overlapped(std::vector<int> ids)
{
    auto reply = std::make_shared<DeviceGetOverlappedIdResponse>();
    reply->overlappedIdInfo.overlappedIdList = std::move(ids);
    return reply;
}

// Gives the tests a fake link that knows two devices: d1 of type 1 with channels beta and Alpha,
// and d2 of type 2 with one channel whose name looks like a path. The type decides whether a tile
// in playback is switched to live on export: d1 is, d2 is not. The export range runs from 1000000
// to 2000000 ms.
class ExportVideoModelTest : public TimelineTest::LinkFixture
{
protected:
    ExportVideoModelTest()
    {
        addChannel("d1", "1", "beta", 1);
        addChannel("d1", "2", "Alpha", 1);
        addChannel("d2", "1", "../../gamma", 2);
        model.setFilePath(folder.path());
        model.setFromDateTime(QDateTime::fromMSecsSinceEpoch(1000000));
        model.setToDateTime(QDateTime::fromMSecsSinceEpoch(2000000));
    }

    void addChannel(const std::string& device, const std::string& channel, const std::string& name, int type)
    {
        // The type belongs to the device, so a later call for the same device overwrites it; pass
        // the same type for all its channels.
        link->devices[device].deviceType = type;
        link->devices[device].channels[channel].name = name;
    }

    // Declared before the model, so the directory exists first and is removed after the model is
    // destroyed.
    QTemporaryDir folder;
    RecordingExportModel model;
};

TEST_F(ExportVideoModelTest, FileNamesLoseForbiddenCharacters)
{
    // Leading dots go first, then the forbidden characters, in one pass. So "../../etc/passwd"
    // loses its first two dots, then its slashes, and the second pair of dots stays:
    // "..etcpasswd". With the slashes gone, the result is a single name and not a path.
    const std::pair<QString, QString> cases[] = {
        {"..a/b:c*d?e<f>g|h\\i\"j", "abcdefghij"},
        {"....", ""},
        {"Gate 1.mkv", "Gate 1.mkv"},
        {".hidden", "hidden"},
        {"../../etc/passwd", "..etcpasswd"},
        {"", ""},
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(model.getAvailableFileName(name), cleaned) << name.toStdString();
}

TEST_F(ExportVideoModelTest, ChannelListsAreKnownChannelsSortedByName)
{
    auto beta = Player("d1", "1");
    auto betaAgain = Player("d1", "1");
    auto alpha = Player("d1", "2");
    auto file = Player("d1", "2", CorvaneMediaParam::LocalResource);
    auto unknown = Player("d9", "1");
    QSignalSpy name(&model, &ExportVideoModel::fileNameChanged);
    // Seven entries leave two channels: the second beta is a duplicate, the local file is no
    // camera channel, d9 is unknown to the link, and the number and the empty variant are no
    // players.
    model.setMultiChannelPlayerList(Players({beta.get(), betaAgain.get(), file.get(), unknown.get(), alpha.get()}) +
                                    QVariantList{QVariant(5), QVariant()});
    ASSERT_EQ(model.getMultiChannelCount(), 2);
    EXPECT_EQ(model.getChannelName(0), "Alpha");
    EXPECT_EQ(model.getChannelName(1), "beta");
    EXPECT_EQ(model.getChannelName(2), "");
    EXPECT_EQ(model.getChannelName(-1), "");
    EXPECT_EQ(model.fileName(), "beta"); // the first one taken while the name was empty
    EXPECT_EQ(name.count(), 1);

    // Strings read device_channel_track. "d1_1_5" gives beta with track 5 and "d1_2_x" gives
    // Alpha, as an unreadable track does not drop the channel. "bad" lacks parts, "d1_2_3_4" adds
    // no further entry, d9 is unknown and "d2__0" has no channel.
    model.setMultiChannelList({"d1_1_5", "bad", "d1_2_x", "d1_2_3_4", "d9_1_0", "d2__0"});
    ASSERT_EQ(model.getMultiChannelCount(), 2);
    EXPECT_EQ(model.channels()[1].trackId, 5);
    // Channels taken from strings have no tile behind them, so the player stays null and there is
    // nothing to switch to live.
    EXPECT_TRUE(model.channels()[1].player.isNull());
    model.setMultiChannelList({});
    EXPECT_EQ(model.getMultiChannelCount(), 0);
}

// Follows a multi-channel export through its two stages: the start makes the folder and sends one
// track request per device, and the jobs appear once the answers arrive. Whatever a job needs must
// therefore outlive the channel list and the tiles.
TEST_F(ExportVideoModelTest, MultiChannelExportAsksEachDeviceOnceAndNamesJobsByChannel)
{
    auto beta = Player("d1", "1", CorvaneMediaParam::Camera, CorvaneMediaParam::PlaybackAuto);
    auto alpha = Player("d1", "2", CorvaneMediaParam::Camera, CorvaneMediaParam::PlaybackHigh);
    auto gamma = Player("d2", "1");
    model.setMultiChannelPlayerList(Players({beta.get(), alpha.get(), gamma.get()}));
    model.setFileName("beta.mkv");
    // The colon is there to be removed: the folder name goes through the same kind of cleaning as
    // file names before the time stamp is added.
    model.setFolderName("Multi:Channel");
    model.setUsePassword(true);
    model.setPassword("secret123");
    model.setEnableDigitalSignature(true);

    // A check list of another length changes nothing.
    model.startMultichannelExport({true, true});
    // Two checks for three channels cannot be matched up, so the call stops before it sends a
    // request or touches the path.
    EXPECT_TRUE(link->requests<DeviceGetOverlappedIdRequest>().empty());
    EXPECT_EQ(model.filePath(), folder.path());

    model.startMultichannelExport({true, true, true});
    EXPECT_TRUE(model.folderName().startsWith("MultiChannel_"));
    EXPECT_EQ(model.folderName().size(), int(QString("MultiChannel_yyyyMMdd_HHmmss").size()));
    // The export moves filePath down into the new folder, one level below the chosen one, and the
    // jobs are written there.
    EXPECT_EQ(QFileInfo(model.filePath()).dir().path(), folder.path());
    EXPECT_TRUE(QDir(model.filePath()).exists());
    const auto requests = link->requests<DeviceGetOverlappedIdRequest>();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]->deviceID, "d1");
    EXPECT_EQ(requests[0]->channelIDList, (std::vector<std::string>{"2", "1"})); // list order: Alpha, beta
    EXPECT_EQ(requests[0]->fromDate, 1000000);
    EXPECT_EQ(requests[0]->toDate, 2000000);

    // The dialog hides and a tile closes before the answers come.
    model.setMultiChannelList({});
    beta.reset();
    ASSERT_TRUE(link->answer<DeviceGetOverlappedIdRequest>(Overlapped({3, 5})));
    // The id 7 must not reach a job: once errorCode is set, the list in the answer is ignored and
    // the channel is exported without a track.
    auto failed = Overlapped({7});
    failed->errorCode = Corvane::ErrorCode::NetworkError;
    ASSERT_TRUE(link->answer<DeviceGetOverlappedIdRequest>(failed));

    struct Job
    {
        const char* channel;
        int track;
        int index;
        const char* file;
    };
    // The first answer, tracks 3 and 5, applies to both channels of d1: two channels times two
    // tracks make four jobs, with the index being the track's place in the answer. The failed
    // answer for d2 still gives one job, with -1 for track and index. "../../gamma" loses its
    // leading dots and then its slashes, which leaves "..gamma".
    const Job expected[] = {{"2", 3, 0, "Alpha.mkv"}, {"2", 5, 1, "Alpha.mkv"}, {"1", 3, 0, "beta.mkv"},
                            {"1", 5, 1, "beta.mkv"}, {"1", -1, -1, "..gamma.mkv"}};
    // Must stop the test on a mismatch, because the loop below indexes expected by the job's
    // position.
    ASSERT_EQ(model.jobs.size(), std::size(expected));
    for (size_t i = 0; i < model.jobs.size(); ++i) {
        const ExportParam& job = model.jobs[i];
        EXPECT_EQ(job.channelId, expected[i].channel) << i;
        EXPECT_EQ(job.trackId, expected[i].track) << i;
        EXPECT_EQ(job.overlappedIndex, expected[i].index) << i;
        EXPECT_EQ(job.fileName, expected[i].file) << i;
        EXPECT_EQ(job.fileDir, model.filePath()) << i;
        // High resolution was left at its default here; switching it off selects BackupLow, as the
        // single-channel test shows.
        EXPECT_EQ(job.streamType, CorvaneMediaParam::BackupHigh);
        EXPECT_TRUE(job.usePassword);
        EXPECT_EQ(job.password, "secret123");
        EXPECT_TRUE(job.useDigitalSignature) << i;
        EXPECT_EQ(job.startTime, 1000000) << i;
        EXPECT_EQ(job.endTime, 2000000) << i;
    }
    // The closed tile's player was skipped; the network camera in playback went live.
    EXPECT_EQ(model.switched, (std::vector<CorvaneMediaPlayer*>{alpha.get()}));
}

// A successful answer without tracks means nothing was recorded in the range, so no job is made,
// unlike a failed answer, which still gives one job without a track.
TEST_F(ExportVideoModelTest, OneCheckedChannelKeepsTheFileNameAndAnEmptyAnswerMakesNoJob)
{
    model.setMultiChannelList({"d1_1_0", "d1_2_0"});
    model.setFileName("beta.kvx");
    // Checks follow the sorted list, Alpha then beta, so the second one selects channel "1".
    model.startMultichannelExport({false, true});
    link->answer<DeviceGetOverlappedIdRequest>(Overlapped({}));
    EXPECT_TRUE(model.jobs.empty());
    // An empty variant counts as unchecked.
    model.startMultichannelExport({QVariant(), true});
    link->answer<DeviceGetOverlappedIdRequest>(Overlapped({1}));
    ASSERT_EQ(model.jobs.size(), 1u);
    EXPECT_EQ(model.jobs[0].channelId, "1");
    // With several channels checked the file would be named after the channel; with one, the name
    // set in the dialog is kept, extension included.
    EXPECT_EQ(model.jobs[0].fileName, "beta.kvx");
    // A lone track gets no index; numbering starts when there are at least two tracks to tell
    // apart.
    EXPECT_EQ(model.jobs[0].overlappedIndex, -1);
}

TEST_F(ExportVideoModelTest, SingleChannelExportMakesOneJobPerTrack)
{
    auto camera = Player("d1", "1", CorvaneMediaParam::Camera, CorvaneMediaParam::PlaybackLow);
    auto recorder = Player("d2", "1", CorvaneMediaParam::Camera, CorvaneMediaParam::PlaybackLow);
    auto file = Player("d1", "1", CorvaneMediaParam::LocalResource);
    // The leading dots go first, then the slash and the question mark, which leaves "Gate.mkv".
    model.setFileName("../Gate?.mkv");
    model.setEnableHighResolution(false);

    // A local file and a null player are both turned away without a job.
    model.startSingleChannelExport(file.get(), {});
    model.startSingleChannelExport(nullptr, {});
    EXPECT_TRUE(model.jobs.empty());

    model.startSingleChannelExport(camera.get(), {});
    // The tracks come from the caller here, so no request to the device is needed: no tracks gave
    // one job with -1, and {3, 5} adds two jobs with indexes 0 and 1, three in all.
    model.startSingleChannelExport(recorder.get(), {3, 5});
    ASSERT_EQ(model.jobs.size(), 3u);
    EXPECT_EQ(model.jobs[0].trackId, -1);
    EXPECT_EQ(model.jobs[0].overlappedIndex, -1);
    EXPECT_EQ(model.jobs[0].fileName, "Gate.mkv");
    EXPECT_EQ(model.jobs[0].streamType, CorvaneMediaParam::BackupLow);
    EXPECT_EQ(model.jobs[0].startTime, 1000000);
    EXPECT_EQ(model.jobs[0].endTime, 2000000);
    EXPECT_FALSE(model.jobs[0].useDigitalSignature);
    EXPECT_FALSE(model.jobs[0].usePassword);
    EXPECT_EQ(model.jobs[2].trackId, 5);
    EXPECT_EQ(model.jobs[2].overlappedIndex, 1);
    EXPECT_EQ(model.switched, (std::vector<CorvaneMediaPlayer*>{camera.get()})); // the recorder keeps playing

    // A name that cleans to nothing would name the folder itself: no job.
    model.setFileName("...");
    // The count stays at three although the same camera was accepted above, so the empty name
    // alone stops the export.
    model.startSingleChannelExport(camera.get(), {});
    EXPECT_EQ(model.jobs.size(), 3u);
}

TEST_F(ExportVideoModelTest, FreeSpaceIsAskedForTheExportFolder)
{
    QString asked;
    // The query's result is passed on unchanged, including -1, which stands for an unknown amount
    // and must not be turned into 0.
    for (const qint64 free : {qint64(-1), qint64(49), qint64(2047), qint64(3584)}) {
        model.setFreeSpaceQuery([&asked, free](const QString& path) {
            asked = path;
            return free;
        });
        EXPECT_EQ(model.getMbytesAvailable(), free);
    }
    EXPECT_EQ(asked, folder.path());
    EXPECT_EQ(model.getExportPathUrl("/tmp/x").toString(), "file:///tmp/x");
    // Keeps the built-in query, so these checks read the real file system: an existing folder
    // reports zero or more, a missing one -1.
    ExportVideoModel real;
    real.setFilePath(folder.path());
    EXPECT_GE(real.getMbytesAvailable(), 0);
    real.setFilePath("/no/such/volume/here");
    EXPECT_EQ(real.getMbytesAvailable(), -1);
}

// The dialog's folder before the free-space question: made when it is
// missing (a fresh installation's default), named with the reason when it
// cannot be written.
TEST_F(ExportVideoModelTest, TheExportFolderIsMadeOrNamedWithItsProblem)
{
    ExportVideoModel real;
    // Two levels are missing, public and Videos, so the parents have to be made too.
    const QString fresh = folder.filePath("public/Videos");
    real.setFilePath(fresh);
    // An empty string means the folder is ready; otherwise the text is the problem to show.
    EXPECT_EQ(real.prepareExportFolder(), QString());
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    EXPECT_GE(real.getMbytesAvailable(), 0);
    // Testing whether the folder can be written must leave nothing behind; Hidden is listed so
    // that a leftover dot file would show up too.
    EXPECT_EQ(QDir(fresh).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A regular file in the parent's place makes creating the folder fail whatever rights the user
    // has, which removing write permission would not do for root.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    real.setFilePath(folder.filePath("plain/Videos"));
    const QString problem = real.prepareExportFolder();
    EXPECT_TRUE(problem.startsWith(folder.filePath("plain/Videos") + ": ")) << problem.toStdString();
    // The 2 is the length of ": ", so a longer text proves that a reason follows the path.
    EXPECT_GT(problem.size(), folder.filePath("plain/Videos").size() + 2);
    real.setFilePath(QString());
    EXPECT_FALSE(real.prepareExportFolder().isEmpty());
}

// Without a core link there is nothing to look channels up in or to ask for tracks. Well-formed
// channel strings are then accepted unchecked and without names, a multi-channel export gets as
// far as its folder, and a single-channel export still works because the caller supplies the
// tracks.
TEST(ExportPlayerBuildTest, ChannelsWithoutLookupAndNoMultiChannelJob)
{
    // The link is static and so shared by all players in the process; it has to be cleared before
    // the model looks up a channel.
    CorvaneMediaPlayer::setCoreLink(nullptr);
    QTemporaryDir folder;
    RecordingExportModel model;
    model.setFilePath(folder.path());
    QSignalSpy name(&model, &ExportVideoModel::fileNameChanged);
    model.setMultiChannelList({"dev1_2_5", "bad", "dev2_1_x"});
    ASSERT_EQ(model.getMultiChannelCount(), 2);
    EXPECT_EQ(model.getChannelName(0), "");
    // Both channels have empty names, so the file name is still empty when the second is taken and
    // is set again: two signals, where a named first channel gives one.
    EXPECT_EQ(name.count(), 2);
    // Both names are equal, so the check uses the sum and does not depend on the sort order: 5
    // from the first string and 0 from the unreadable "x".
    EXPECT_EQ(model.channels()[0].trackId + model.channels()[1].trackId, 5);

    model.setFolderName("Multi");
    model.startMultichannelExport({true, true});
    EXPECT_TRUE(QDir(model.filePath()).exists());
    EXPECT_NE(model.filePath(), folder.path());
    EXPECT_TRUE(model.jobs.empty());

    auto camera = Player("unknown", "1", CorvaneMediaParam::Camera, CorvaneMediaParam::PlaybackAuto);
    model.setFileName("clip.mkv");
    model.startSingleChannelExport(camera.get(), {4, 9});
    ASSERT_EQ(model.jobs.size(), 2u);
    EXPECT_EQ(model.jobs[0].overlappedIndex, 0);
    EXPECT_EQ(model.jobs[1].overlappedIndex, 1);
    // The tile is in playback, but without a link its device type is unknown, so it is left as it
    // is.
    EXPECT_TRUE(model.switched.empty());
}

} // namespace
