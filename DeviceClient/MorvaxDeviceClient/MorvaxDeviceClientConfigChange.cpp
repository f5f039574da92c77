// Configuration changes a connected device announces in its event stream:
// each announced page URI becomes change flags, the flags collect until
// 500 ms pass without a new announcement, and then one batch re-reads the
// affected views one after another. A changed RTSP port drops the
// connection (the keep-alive makes it again); anything else is folded into
// the device model and reported as device events.
//
// Everything runs on the client strand. Each batch has its own
// ConfigUriComposer; a batch that starts while an earlier one still runs
// does not wait for it.

#include "MorvaxDeviceClientImpl.h"

#include "DeviceObjectComposer.h"
#include "HttpSession.h"
#include "Log.h"
#include "WeakCallback.h"
#include "cgis/AttributesCgi.h"
#include "cgis/MediaCgi.h"
#include "cgis/NetworkCgi.h"
#include "cgis/RecordingCgi.h"
#include "cgis/SystemDateCgi.h"

#include <boost/asio/dispatch.hpp>

#include <map>

namespace Corvane::Device {

namespace asio = boost::asio;

// Collects the results of one batch. The callbacks of the batch share it, so it lives until the
// last of them is gone, and two overlapping batches do not mix their results. It is a nested type
// so that the class can declare it by name alone, and it derives from ConfigUriComposer so that
// the finished batch can be passed directly to rebuildDeviceWithConfigUri().
struct MorvaxDeviceClientImpl::ConfigUriBatch : ConfigUriComposer {
};

namespace {

// Each value is a single bit, so one uint32_t can hold several pending changes: 0x2 and 0x4
// together are 0x6. A new flag needs an entry in the URI table to be raised and a row in
// rebuildObjectInformation() to be acted on; a bit without a row ends up in the discard message
// there.
enum ConfigUriChange : uint32_t {
    CONFIG_URI_CHANGED_SYSTEM_DATE = 0x1,
    CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILE = 0x2,
    CONFIG_URI_CHANGED_MEDIA_VIDEOSOURCE = 0x4,
    CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILEPOLICY = 0x8,
    CONFIG_URI_CHANGED_RECORDING_GENERAL = 0x40,
    CONFIG_URI_CHANGED_RECORDING_POSCONF = 0x800,
    CONFIG_URI_CHANGED_RECORDING_STORAGE = 0x4000,
    CONFIG_URI_CHANGED_ATTRIBUTE = 0x20000,
    CONFIG_URI_NETWORK_RTSP = 0x80000,
};

// What a change of the video sources or of the users and rights may touch.
constexpr uint32_t kChannelLayoutChanged = CONFIG_URI_CHANGED_ATTRIBUTE | CONFIG_URI_CHANGED_RECORDING_GENERAL
    | CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILEPOLICY | CONFIG_URI_CHANGED_MEDIA_VIDEOSOURCE
    | CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILE;

// Exact, case-sensitive page URIs; anything added to them (an action, a
// parameter) is not a configuration page we follow.
const std::map<std::string, uint32_t>& configUriChangeFlags()
{
    // Built once, at the first call. The values are masks rather than single flags:
    // kChannelLayoutChanged is 0x2004E, so one announcement of the video sources queues five
    // reloads. In the log that mask shows up in decimal, as 131150.
    static const std::map<std::string, uint32_t> table = {
        {"media.cgi?msubmenu=videoprofile", CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILE},
        {"media.cgi?msubmenu=videosource", kChannelLayoutChanged},
        {"media.cgi?msubmenu=videoprofilepolicy", CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILEPOLICY},
        {"recording.cgi?msubmenu=manualrecording", CONFIG_URI_CHANGED_RECORDING_GENERAL},
        {"security.cgi?msubmenu=usergroups", kChannelLayoutChanged},
        {"security.cgi?msubmenu=users", kChannelLayoutChanged},
        {"security.cgi?msubmenu=authority", kChannelLayoutChanged},
        {"recording.cgi?msubmenu=storage", CONFIG_URI_CHANGED_RECORDING_STORAGE},
        {"network.cgi?msubmenu=rtsp", CONFIG_URI_NETWORK_RTSP},
        {"system.cgi?msubmenu=date", CONFIG_URI_CHANGED_SYSTEM_DATE},
        {"recording.cgi?msubmenu=posconf", CONFIG_URI_CHANGED_RECORDING_POSCONF},
    };
    return table;
}

} // namespace

// --- Collecting announcements ------------------------------------------------------

void MorvaxDeviceClientImpl::collectConfigUri(const std::string& configUri)
{
    const auto& table = configUriChangeFlags();
    const auto found = table.find(configUri);
    // A page that is not in the table neither raises a flag nor renews the timer, so unrelated
    // announcements cannot delay a pending batch.
    if (found == table.end())
        return;
    // Adding bits makes repeated announcements harmless: the same page announced three times is
    // still read once. Video sources followed by the RTSP page give 0x2004E | 0x80000 = 0xA004E.
    m_configUriChangedFlags |= found->second;
    // Every known page restarts the full wait. Announcements at 0, 300 and 700 ms lead to one
    // batch at 1200 ms, not to three.
    StartChangeConfigUriTimer(500);
}

// Replaces the asio timer with functions of a test, which can then expire the wait without real
// time passing. The cancel function may be empty, as both places that use it check first. An empty
// arm function selects the asio timer.
void MorvaxDeviceClientImpl::setConfigUriTimerForTest(ConfigUriTimerArm arm, std::function<void()> cancel)
{
    m_configUriTimerArm = std::move(arm);
    m_configUriTimerCancel = std::move(cancel);
}

// Must be called on the strand: it changes the generation and the timer directly, whereas
// StopChangeConfigUriTimer() moves itself there.
void MorvaxDeviceClientImpl::StartChangeConfigUriTimer(int milliseconds)
{
    // Only the newest wait may start a batch: an expiry already queued when
    // the wait was renewed must not run early.
    const uint64_t generation = ++m_configUriTimerGeneration;
    // Holds only a weak pointer, so a pending wait does not keep the client alive. The strand is
    // copied in, which lets the expiry get onto it before it knows whether the client still
    // exists.
    auto expiry = [weak = weak_from_this(), strand = m_strand, generation] {
        asio::dispatch(strand, [weak, generation] {
            auto self = weak.lock();
            // If a second announcement raised the generation from 1 to 2, an expiry still carrying
            // 1 stops here and the one carrying 2 starts the batch. The comparison has to happen
            // on the strand, where the counter is changed.
            if (!self || generation != self->m_configUriTimerGeneration)
                return;
            self->OnChangeConfigUriTimer();
        });
    };
    const std::chrono::milliseconds delay(milliseconds);
    if (m_configUriTimerArm) {
        // Cancelling before arming gives the test timer the same order as the asio path below.
        if (m_configUriTimerCancel)
            m_configUriTimerCancel();
        m_configUriTimerArm(delay, std::move(expiry));
        return;
    }
    m_changeConfigUriTimer.cancel();
    m_changeConfigUriTimer.expires_after(delay);
    m_changeConfigUriTimer.async_wait([expiry = std::move(expiry)](const boost::system::error_code& ec) {
        // A cancelled wait completes with operation_aborted and must not count as an expiry.
        if (!ec)
            expiry();
    });
}

// Forgets what has been announced but not yet processed. A batch that is already sending its
// requests is not affected, since it works on its own copy of the flags.
void MorvaxDeviceClientImpl::StopChangeConfigUriTimer()
{
    asio::dispatch(m_strand, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        // Cancelling cannot take back an expiry that is already queued. Raising the generation
        // makes such an expiry useless when it arrives.
        ++self->m_configUriTimerGeneration;
        if (self->m_configUriTimerArm) {
            if (self->m_configUriTimerCancel)
                self->m_configUriTimerCancel();
        } else {
            self->m_changeConfigUriTimer.cancel();
        }
        // Without this, announcements from before the stop would be added to the first batch that
        // starts after it.
        self->m_configUriChangedFlags = 0;
    });
}

// --- One batch -----------------------------------------------------------------------

void MorvaxDeviceClientImpl::OnChangeConfigUriTimer()
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] START REBUILD OBJECT INFORMATION >>");
    // The batch works on its own copy: what is announced meanwhile collects
    // for the next batch.
    const uint32_t flags = m_configUriChangedFlags;
    m_configUriChangedFlags = 0;
    rebuildObjectInformation(std::make_shared<ConfigUriBatch>(), flags);
}

// Works as a loop spread over callbacks. Each pass takes the first row whose flag is set, starts
// its reload with that flag removed and returns; the reload's callback calls this method again
// with the rest. With 0x42 the first pass reads the recording settings, the second gets 0x2 and
// reads the video profiles, and the third gets 0 and goes on to publish the result.
void MorvaxDeviceClientImpl::rebuildObjectInformation(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] REBUILD OBJECT INFORMATION, cap={}", flags);
    using Reload = void (MorvaxDeviceClientImpl::*)(const std::shared_ptr<ConfigUriBatch>&, uint32_t);
    struct Row {
        uint32_t flag;
        const char* line;
        Reload reload;
    };
    // The order of the rows is the order of the requests, and it does not follow the bit values:
    // the attributes have one of the highest bits but are read first, and the RTSP port comes
    // last.
    static const Row rows[] = {
        {CONFIG_URI_CHANGED_ATTRIBUTE, "[CONFIG] CONFIG_URI_CHANGED_ATTRIBUTE", &MorvaxDeviceClientImpl::reloadAttribute},
        {CONFIG_URI_CHANGED_SYSTEM_DATE, "[CONFIG] CONFIG_URI_CHANGED_SYSTEM_DATE",
         &MorvaxDeviceClientImpl::reloadSystemDate},
        {CONFIG_URI_CHANGED_RECORDING_GENERAL, "[CONFIG] CONFIG_URI_CHANGED_RECORDING_GENERAL",
         &MorvaxDeviceClientImpl::reloadRecordingGeneral},
        {CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILE, "[CONFIG] CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILE",
         &MorvaxDeviceClientImpl::reloadMediaVideoProfile},
        {CONFIG_URI_CHANGED_MEDIA_VIDEOSOURCE, "[CONFIG] CONFIG_URI_CHANGED_MEDIA_VIDEOSOURCE",
         &MorvaxDeviceClientImpl::reloadMediaVideoSource},
        {CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILEPOLICY, "[CONFIG] CONFIG_URI_CHANGED_MEDIA_VIDEOPROFILEPOLICY",
         &MorvaxDeviceClientImpl::reloadMediaVideoProfilePolicy},
        {CONFIG_URI_CHANGED_RECORDING_STORAGE, "[CONFIG] CONFIG_URI_CHANGED_RECORDING_STORAGE",
         &MorvaxDeviceClientImpl::reloadRecordingStorage},
        {CONFIG_URI_NETWORK_RTSP, "[CONFIG] CONFIG_URI_NETWORK_RTSP", &MorvaxDeviceClientImpl::reloadNetworkRtsp},
    };
    // The flag is removed before the request is sent, so a view that fails is not asked again
    // within the batch and the chain is sure to end.
    for (const Row& row : rows) {
        if (flags & row.flag) {
            CLOG_DEBUG(m_logPrefix.c_str(), "{}", row.line);
            (this->*row.reload)(batch, flags & ~row.flag);
            return;
        }
    }

    if (flags != 0)
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] discard unknown config uri, {}", flags);
    // Filled in only by a successful reloadNetworkRtsp(). It is checked before isChanged because a
    // reconnect reads the whole description again, which makes the other views of this batch
    // superfluous.
    if (batch->rtspPort) {
        // Media sessions dial the RTSP port: connect again rather than patch
        // a live connection.
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] DEVICE RTSP PORT CHANGED EVENT, RECONNECT DEVICE");
        disconnect(Core::DeviceStatusType::DisconnectedWithError);
        return;
    }
    // Stays false when no reload succeeded, for example when all of them timed out. The model is
    // then left alone and no event is sent.
    if (!batch->isChanged)
        return;
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] START REBUILD OBJECT COMPOSER");
    // Folds the batch into the model that the last completed connect installed, and returns up to
    // three events, where a null one means there is nothing to report at that level.
    auto [deviceEvent, channelEvent, profileEvent] = m_objectComposer->rebuildDeviceWithConfigUri(*batch);
    if (deviceEvent) {
        // The full rebuild carries everything; the narrower events would
        // only repeat it.
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] NEW DEVICE STATUS EVENT");
        notifyDeviceEvent(deviceEvent);
        return;
    }
    // Channels and profiles are checked independently, so one batch can send both events, the
    // channel event first.
    if (channelEvent) {
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] NEW CHANNELS STATUS EVENT");
        notifyDeviceEvent(channelEvent);
    }
    if (profileEvent) {
        CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] NEW PROFILE INFO EVENT");
        notifyDeviceEvent(profileEvent);
    }
}

// --- Reloads -------------------------------------------------------------------------

void MorvaxDeviceClientImpl::sendReload(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags,
                                        const std::shared_ptr<BaseCommand>& command, const char* failedLine,
                                        std::function<void()> store)
{
    // Weak, so that an outstanding request does not prolong the client's life. If the client is
    // gone when the response arrives, the batch simply ends.
    const std::weak_ptr<MorvaxDeviceClientImpl> weak = weak_from_this();
    // Exactly one of the two handlers may continue the batch. If the answer handler also went on
    // after a success, the chain would split in two and the events would be sent twice. A failure,
    // including a null response, is logged and the batch continues with the remaining flags, so
    // one unreadable view does not cost the others.
    asyncRequest(
        m_httpConfigSession, command,
        [weak, batch, flags, failedLine](const std::shared_ptr<ResponseBase>& response) {
            // The attributes hand back their response on success too; the
            // success handler that follows goes on with the batch.
            if (response && response->errorCode == ErrorCode::Success)
                return;
            auto self = weak.lock();
            if (!self)
                return;
            CLOG_DEBUG(self->m_logPrefix.c_str(), "{}", failedLine);
            self->rebuildObjectInformation(batch, flags);
        },
        [weak, batch, flags, store = std::move(store)] {
            auto self = weak.lock();
            if (!self)
                return;
            // Stores the result before the next pass, because the last pass already publishes what
            // the batch contains.
            store();
            self->rebuildObjectInformation(batch, flags);
        },
        AsyncRequestType::Get, false, nullptr, 10);
}

// The pattern of the reloads: the view is both the command to send and the holder of the parsed
// result. The store function captures it, which keeps it alive until the result is copied into the
// batch, and sets isChanged only on success.
void MorvaxDeviceClientImpl::reloadAttribute(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadAttribute()");
    // The view needs a response object to fill, but nobody is waiting for this one, so a plain
    // ResponseBase will do. The connect steps pass a DeviceConnectResponse because theirs may
    // reach the caller.
    auto view = std::make_shared<AttributesParser>(m_logPrefix, std::make_shared<ResponseBase>());
    sendReload(batch, flags, view, "[CONFIG] AttributesParser failed", [batch, view] {
        batch->attributes = view->attributes();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadSystemDate(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadSystemDate()");
    auto view = std::make_shared<SystemDateView>(m_logPrefix, std::make_shared<ResponseBase>(), false, false);
    sendReload(batch, flags, view, "[CONFIG] SystemDateView failed", [batch, view] {
        batch->systemDate = view->result();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadRecordingGeneral(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadRecordingGeneral()");
    // Both flags are false here but true in DeviceConnectRecordingGeneral(), so the two
    // constructions are not interchangeable.
    auto view = std::make_shared<RecordingGeneralView>(m_logPrefix, std::make_shared<ResponseBase>(), false, false);
    sendReload(batch, flags, view, "[CONFIG] RecordingGeneralView failed", [batch, view] {
        batch->recordingGeneral = view->result();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadMediaVideoProfile(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadMediaVideoProfile()");
    // Built with the same flags as in the connect sequence, unlike the recording views.
    auto view = std::make_shared<MediaVideoProfileView>(m_logPrefix, std::make_shared<ResponseBase>(), false, true);
    sendReload(batch, flags, view, "[CONFIG] MediaVideoProfileView failed", [batch, view] {
        batch->videoProfile = view->result();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadMediaVideoSource(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadMediaVideoSource()");
    auto view = std::make_shared<MediaVideoSourceView>(m_logPrefix, std::make_shared<ResponseBase>(), false, false);
    sendReload(batch, flags, view, "[CONFIG] MediaVideoSourceView failed", [batch, view] {
        batch->videoSource = view->result();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadMediaVideoProfilePolicy(const std::shared_ptr<ConfigUriBatch>& batch,
                                                           uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadMediaVideoProfilePolicy()");
    auto view = std::make_shared<MediaVideoProfilePolicyView>(m_logPrefix, std::make_shared<ResponseBase>(),
                                                              std::string(), false, true);
    sendReload(batch, flags, view, "[CONFIG] MediaVideoProfilePolicyView failed", [batch, view] {
        batch->videoProfilePolicy = view->result();
        batch->isChanged = true;
    });
}

void MorvaxDeviceClientImpl::reloadRecordingStorage(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadRecordingStorage()");
    // As with the general recording settings, the connect step builds this view with both flags
    // true.
    auto view = std::make_shared<RecordingStorageView>(m_logPrefix, std::make_shared<ResponseBase>(), false, false);
    sendReload(batch, flags, view, "[CONFIG] RecordingStorageView failed", [batch, view] {
        batch->recordingStorage = view->result();
        batch->isChanged = true;
    });
}

// Leaves isChanged alone on purpose: a port that was read leads to a reconnect, not to a rebuild
// of the model.
void MorvaxDeviceClientImpl::reloadNetworkRtsp(const std::shared_ptr<ConfigUriBatch>& batch, uint32_t flags)
{
    CLOG_DEBUG(m_logPrefix.c_str(), "[CONFIG] reloadNetworkRtsp()");
    // 554 is the standard RTSP port. The connect step passes 0 in the same position, so the two
    // reads differ in this argument.
    auto view = std::make_shared<NetworkRtspView>(m_logPrefix, std::make_shared<ResponseBase>(), 554, false, false);
    sendReload(batch, flags, view, "[CONFIG] NetworkRtspView failed", [batch, view] {
        batch->rtspPort = view->port();
    });
}

} // namespace Corvane::Device
