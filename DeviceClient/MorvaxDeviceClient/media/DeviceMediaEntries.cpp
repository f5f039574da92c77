// The device client's entries of the media and talk operations: each posts
// its task to the client's strand, bound weakly to the client, so a task of
// a client that is gone does nothing and answers nothing.

#include "DeviceMediaSessions.h"
#include "DeviceTalkSessions.h"
#include "MorvaxDeviceClientImpl.h"
#include "WeakCallback.h"

#include <boost/asio/post.hpp>

namespace Corvane::Device {

// Makes the sessions object on first use and keeps it for later calls. The test and the assignment
// take no lock, so calls must come from the strand, where tasks run one at a time.
DeviceMediaSessions& MorvaxDeviceClientImpl::mediaSessions()
{
    if (!m_mediaSessions)
        m_mediaSessions = std::make_shared<DeviceMediaSessions>(*this);
    return *m_mediaSessions;
}

DeviceTalkSessions& MorvaxDeviceClientImpl::talkSessions()
{
    if (!m_talkSessions)
        m_talkSessions = std::make_shared<DeviceTalkSessions>(*this);
    return *m_talkSessions;
}

// Returns before anything is opened. The task shares the request object with the caller, so a
// change made to it before the task runs would be seen there.
void MorvaxDeviceClientImpl::DeviceMediaOpen(const std::shared_ptr<DeviceMediaOpenRequest>& request,
                                             const ResponseHandler& handler)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                          mediaSessions().Open(request, handler);
                      }));
}

// A close posted after an open runs after it on the strand, though the RTSP result of that open
// may still be pending.
void MorvaxDeviceClientImpl::DeviceMediaClose(const std::shared_ptr<DeviceMediaCloseRequest>& request,
                                              const ResponseHandler& handler)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                          mediaSessions().Close(request, handler);
                      }));
}

void MorvaxDeviceClientImpl::DeviceMediaControl(const std::shared_ptr<DeviceMediaControlRequest>& request,
                                                const ResponseHandler& handler)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                          mediaSessions().Control(request, handler);
                      }));
}

// Talk tasks share the strand with the media tasks, so the two kinds do not overlap.
void MorvaxDeviceClientImpl::DeviceTalk(const std::shared_ptr<DeviceTalkRequest>& request,
                                        const ResponseHandler& handler)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request, handler] {
                          talkSessions().Talk(request, handler);
                      }));
}

// Takes no handler, so the caller is not told the outcome. Successive posts from one thread keep
// their order, and so does the talk data.
void MorvaxDeviceClientImpl::DeviceSendTalkData(const std::shared_ptr<DeviceSendTalkDataRequest>& request)
{
    boost::asio::post(m_strand, weak_callback(shared_from_this(), [this, request] {
                          talkSessions().SendTalkData(request);
                      }));
}

} // namespace Corvane::Device
