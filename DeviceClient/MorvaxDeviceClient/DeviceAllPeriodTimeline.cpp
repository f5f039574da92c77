#include "DeviceAllPeriodTimeline.h"

#include "DeviceOperationTask.h"
#include "Log.h"
#include "MorvaxDeviceClientImpl.h"
#include "cgis/RecordingTime.h"
#include "cgis/RecordingTimelineCgi.h"

#include <algorithm>
#include <utility>

namespace Corvane::Device {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr unsigned kViewTimeoutSec = 10;
constexpr unsigned kTimelineTimeoutSec = 60;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

void MorvaxDeviceClientImpl::DeviceGetAllPeriodTimeline(const std::shared_ptr<DeviceGetAllPeriodTimelineRequest>& request,
                                                        const ResponseHandler& handler)
{
    RunOnClientStrand<DeviceGetAllPeriodTimelineResponse>(
        *this, handler, [request, handler](MorvaxDeviceClientImpl& client) {
            CLOG_DEBUG(client.logPrefix().c_str(), "DeviceGetAllPeriodTimeline():: channels={}, currentTime={}, months={}",
                       request->channelIDList.size(), request->currentTime, request->monthCount);
            std::make_shared<AllPeriodTimelineChain>(client, request, handler)->start();
        });
}

AllPeriodTimelineChain::AllPeriodTimelineChain(MorvaxDeviceClientImpl& client,
                                               std::shared_ptr<DeviceGetAllPeriodTimelineRequest> request,
                                               ResponseHandler handler)
    : m_client(client.weak_from_this())
    , m_request(std::move(request))
    , m_handler(std::move(handler))
{
}

std::int64_t AllPeriodTimelineChain::MonthsBack(std::int64_t instant, unsigned monthsBack)
{
    const std::int64_t days = FloorDiv(instant, kMsPerDay);
    const std::int64_t msOfDay = instant - days * kMsPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    std::int64_t monthNumber = year * 12 + (month - 1) - monthsBack;
    const std::int64_t targetYear = FloorDiv(monthNumber, 12);
    const auto targetMonth = static_cast<unsigned>(monthNumber - targetYear * 12 + 1);
    const unsigned targetDay = std::min(day, DaysInMonth(targetYear, targetMonth));
    return DaysFromCivil(targetYear, targetMonth, targetDay) * kMsPerDay + msOfDay / 1000 * 1000;
}

void AllPeriodTimelineChain::MergeMonth(const DeviceCalendarSearchResponse& reply, std::int64_t month,
                                        std::int64_t& startTime, std::int64_t& endTime)
{
    std::int64_t year = 0;
    unsigned monthOfYear = 0;
    unsigned ignored = 0;
    CivilFromDays(FloorDiv(month, kMsPerDay), year, monthOfYear, ignored);
    const unsigned length = DaysInMonth(year, monthOfYear);
    unsigned first = 0;
    unsigned last = 0;
    for (const auto& [channel, flags] : reply.channelDayRecordExist) {
        for (unsigned d = 1; d <= length && d <= flags.size(); ++d) {
            if (!flags[d - 1])
                continue;
            if (first == 0 || d < first)
                first = d;
            if (d > last)
                last = d;
        }
    }
    if (first == 0)
        return;
    const std::int64_t start = DaysFromCivil(year, monthOfYear, first) * kMsPerDay;
    const std::int64_t end = DaysFromCivil(year, monthOfYear, last) * kMsPerDay + kMsPerDay - 1;
    if (startTime == 0 || startTime > start)
        startTime = start;
    if (endTime == 0 || endTime < end)
        endTime = end;
}

std::shared_ptr<MorvaxDeviceClientImpl> AllPeriodTimelineChain::clientOrFinish()
{
    auto client = m_client.lock();
    if (!client)
        finish(ErrorCode::NetworkError);
    return client;
}

void AllPeriodTimelineChain::finish(ErrorCode code)
{
    if (m_answered)
        return;
    m_answered = true;
    if (!m_response)
        m_response = std::make_shared<DeviceGetAllPeriodTimelineResponse>();
    m_response->errorCode = code;
    Reply(m_handler, m_response);
}

void AllPeriodTimelineChain::start()
{
    auto client = clientOrFinish();
    if (!client)
        return;
    if (client->attributes().searchPeriod) {
        auto periodRequest = std::make_shared<DeviceGetRecordingPeriodRequest>();
        static_cast<DeviceRequestBase&>(*periodRequest) = static_cast<const DeviceRequestBase&>(*m_request);
        auto command = std::make_shared<RecordingSearchRecordingPeriodView>(client->logPrefix(), periodRequest);
        client->asyncRequest(
            client->httpConfigSession(), command,
            [self = shared_from_this()](const std::shared_ptr<ResponseBase>& reply) {
                self->m_response = std::make_shared<DeviceGetAllPeriodTimelineResponse>();
                if (reply->errorCode != ErrorCode::Success) {
                    self->finish(reply->errorCode);
                    return;
                }
                const auto& period = static_cast<const DeviceGetRecordingPeriodResponse&>(*reply);
                self->m_response->startTime = period.startTime;
                self->m_response->endTime = period.endTime;
                self->requestOverlappedIds();
            },
            nullptr, AsyncRequestType::Get, false, nullptr, kViewTimeoutSec);
        return;
    }
    m_response = std::make_shared<DeviceGetAllPeriodTimelineResponse>();
    if (m_request->currentTime == 0) {
        finish(ErrorCode::InvalidRequest);
        return;
    }
    searchMonth();
}

void AllPeriodTimelineChain::searchMonth()
{
    if (m_monthIndex >= m_request->monthCount) {
        requestOverlappedIds();
        return;
    }
    auto client = clientOrFinish();
    if (!client)
        return;
    auto calendar = std::make_shared<DeviceCalendarSearchRequest>();
    static_cast<DeviceRequestBase&>(*calendar) = static_cast<const DeviceRequestBase&>(*m_request);
    calendar->channelIDList = m_request->channelIDList;
    calendar->month = MonthsBack(m_request->currentTime, m_monthIndex);
    auto command = std::make_shared<RecordingCalendarsearchView>(client->logPrefix(), calendar);
    client->asyncRequest(
        client->httpConfigSession(), command,
        [self = shared_from_this(), month = calendar->month](const std::shared_ptr<ResponseBase>& reply) {
            self->onMonth(reply, month);
        },
        nullptr, AsyncRequestType::Get, false, nullptr, kViewTimeoutSec);
}

void AllPeriodTimelineChain::onMonth(const std::shared_ptr<ResponseBase>& reply, std::int64_t month)
{
    if (reply->errorCode != ErrorCode::Success) {
        finish(reply->errorCode);
        return;
    }
    MergeMonth(static_cast<const DeviceCalendarSearchResponse&>(*reply), month, m_response->startTime,
               m_response->endTime);
    ++m_monthIndex;
    searchMonth();
}

void AllPeriodTimelineChain::requestOverlappedIds()
{
    auto client = clientOrFinish();
    if (!client)
        return;
    auto ids = std::make_shared<DeviceGetOverlappedIdRequest>();
    static_cast<DeviceRequestBase&>(*ids) = static_cast<const DeviceRequestBase&>(*m_request);
    ids->channelIDList = m_request->channelIDList;
    ids->fromDate = m_response->startTime;
    ids->toDate = m_response->endTime;
    auto command = std::make_shared<RecordingOverlappedView>(client->logPrefix(), ids);
    client->asyncRequest(
        client->httpConfigSession(), command,
        [self = shared_from_this()](const std::shared_ptr<ResponseBase>& reply) { self->onOverlappedIds(reply); },
        nullptr, AsyncRequestType::Get, false, nullptr, kViewTimeoutSec);
}

void AllPeriodTimelineChain::onOverlappedIds(const std::shared_ptr<ResponseBase>& reply)
{
    if (reply->errorCode != ErrorCode::Success) {
        finish(reply->errorCode);
        return;
    }
    m_response->overlappedIdInfo = static_cast<const DeviceGetOverlappedIdResponse&>(*reply).overlappedIdInfo;
    if (m_response->overlappedIdInfo.overlappedIdList.empty()) {
        for (const auto& id : m_request->channelIDList)
            m_response->timelineInfo.channelTimelines[id].try_emplace(-1);
        finish(ErrorCode::Success);
        return;
    }
    m_idIndex = 0;
    m_channelIndex = 0;
    m_rangeFrom = m_response->startTime;
    m_rangeTo = m_response->endTime;
    nextTimeline();
}

void AllPeriodTimelineChain::nextTimeline()
{
    const auto& ids = m_response->overlappedIdInfo.overlappedIdList;
    const auto& channels = m_request->channelIDList;
    if (m_channelIndex >= channels.size()) {
        ++m_idIndex;
        m_channelIndex = 0;
        m_rangeFrom = m_response->startTime;
        m_rangeTo = m_response->endTime;
    }
    if (m_idIndex >= ids.size() || channels.empty()) {
        finish(ErrorCode::Success);
        return;
    }
    auto client = clientOrFinish();
    if (!client)
        return;
    auto timeline = std::make_shared<DeviceGetTimelineRequest>();
    static_cast<DeviceRequestBase&>(*timeline) = static_cast<const DeviceRequestBase&>(*m_request);
    timeline->fromDate = m_rangeFrom;
    timeline->toDate = m_rangeTo;
    timeline->overlappedId = ids[m_idIndex];
    timeline->channelIDList = {channels[m_channelIndex]};
    auto command = std::make_shared<RecordingTimelineView>(client->logPrefix(), timeline);
    client->asyncRequest(
        client->httpConfigSession(), command,
        [self = shared_from_this()](const std::shared_ptr<ResponseBase>& reply) { self->onTimeline(reply); },
        nullptr, AsyncRequestType::GetMultipart, false, nullptr, kTimelineTimeoutSec);
}

void AllPeriodTimelineChain::onTimeline(const std::shared_ptr<ResponseBase>& reply)
{
    bool nextPage = false;
    if (reply->errorCode == ErrorCode::Success) {
        // The reply is ours alone: its periods are moved, not copied.
        auto& timelines = std::static_pointer_cast<DeviceGetTimelineResponse>(reply)->timelineInfo.channelTimelines;
        std::int64_t latestEnd = 0;
        std::size_t count = 0;
        for (auto& [channel, byId] : timelines) {
            auto& answered = m_response->timelineOverlappedIdList[channel];
            for (auto& [id, periods] : byId) {
                if (std::find(answered.begin(), answered.end(), id) == answered.end())
                    answered.push_back(id);
                if (periods.empty())
                    continue;
                count += periods.size();
                for (const auto& period : periods)
                    latestEnd = std::max(latestEnd, period.endTime);
                auto& list = m_response->timelineInfo.channelTimelines[channel][id];
                if (list.empty())
                    list = std::move(periods);
                else
                    list.insert(list.end(), periods.begin(), periods.end());
            }
        }
        // A full page goes on from its latest end; one whose latest end has
        // not moved past the start of its range would ask the same again
        // for ever, so it ends this id's and channel's paging.
        if (count >= kFullPage && latestEnd != 0) {
            if (latestEnd > m_rangeFrom) {
                m_rangeFrom = latestEnd;
                m_rangeTo = m_response->endTime;
                nextPage = true;
            } else if (auto client = m_client.lock()) {
                CLOG_WARN(client->logPrefix().c_str(),
                          "DeviceGetAllPeriodTimeline():: a full timeline page ends at {} before its range {}; paging stops",
                          latestEnd, m_rangeFrom);
            }
        }
    } else if (auto client = m_client.lock()) {
        CLOG_WARN(client->logPrefix().c_str(), "DeviceGetAllPeriodTimeline():: timeline failed, error={}",
                  static_cast<int>(reply->errorCode));
    }
    if (!nextPage) {
        ++m_channelIndex;
        m_rangeFrom = m_response->startTime;
        m_rangeTo = m_response->endTime;
    }
    nextTimeline();
}

} // namespace Corvane::Device
