#pragma once

// Everything a recorder holds for a set of channels, in one answer: the
// recording period (from the device, or from the calendar of the last
// months), the overlapped ids of that period, then the timeline of each id
// and channel one command at a time, paging through timelines of 5000
// periods or more. The chain holds its own state; the client keeps nothing
// between its commands, and the caller is answered exactly once.

#include "ResponseBase.h"

#include <Requests/DeviceSearchRequests.h>
#include <Responses/DeviceSearchResponses.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Corvane::Device {

class MorvaxDeviceClientImpl;

class AllPeriodTimelineChain : public std::enable_shared_from_this<AllPeriodTimelineChain>
{
public:
    // A reply of this many periods or more is a full page: the next page
    // starts at the latest end it reported.
    static constexpr std::size_t kFullPage = 5000;

    AllPeriodTimelineChain(MorvaxDeviceClientImpl& client, std::shared_ptr<DeviceGetAllPeriodTimelineRequest> request,
                           ResponseHandler handler);
    // On the client's strand.
    void start();

    // The instant `monthsBack` calendar months before `instant` in UTC: the
    // day limited to the target month's length, the time of day kept, the
    // milliseconds dropped.
    static std::int64_t MonthsBack(std::int64_t instant, unsigned monthsBack);
    // Widens [startTime, endTime] by the days marked in one calendar reply of
    // the month that holds `month` (per-channel flags only; days the month
    // lacks are no dates and are ignored).
    static void MergeMonth(const DeviceCalendarSearchResponse& reply, std::int64_t month, std::int64_t& startTime,
                           std::int64_t& endTime);

private:
    void searchMonth();
    void onMonth(const std::shared_ptr<ResponseBase>& reply, std::int64_t month);
    void requestOverlappedIds();
    void onOverlappedIds(const std::shared_ptr<ResponseBase>& reply);
    void nextTimeline();
    void onTimeline(const std::shared_ptr<ResponseBase>& reply);
    void finish(ErrorCode code);
    // The client, or null after answering the caller (NetworkError).
    std::shared_ptr<MorvaxDeviceClientImpl> clientOrFinish();

    std::weak_ptr<MorvaxDeviceClientImpl> m_client;
    std::shared_ptr<DeviceGetAllPeriodTimelineRequest> m_request;
    ResponseHandler m_handler;
    std::shared_ptr<DeviceGetAllPeriodTimelineResponse> m_response;
    unsigned m_monthIndex = 0;
    std::size_t m_idIndex = 0;
    std::size_t m_channelIndex = 0;
    std::int64_t m_rangeFrom = 0;
    std::int64_t m_rangeTo = 0;
    bool m_answered = false;
};

} // namespace Corvane::Device
