#include "CorvaneMediaParam.h"

namespace Corvane::Media {

namespace {

// Stores `value` and emits `changed` only when it differs.
template <class T, class Signal>
void Assign(CorvaneMediaParam* self, T& member, const T& value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    emit(self->*changed)();
}

} // namespace

CorvaneMediaParam::CorvaneMediaParam(QObject* parent)
    : QObject(parent)
{
}

CorvaneMediaParam::~CorvaneMediaParam() = default;

bool CorvaneMediaParam::IsLiveStreamType(int streamType)
{
    return streamType == LiveAuto || streamType == LiveLow || streamType == LiveHigh;
}

void CorvaneMediaParam::setStreamType(StreamType value) { Assign(this, m_streamType, value, &CorvaneMediaParam::streamTypeChanged); }
void CorvaneMediaParam::setSourceType(SourceType value) { Assign(this, m_sourceType, value, &CorvaneMediaParam::sourceTypeChanged); }
void CorvaneMediaParam::setLocalResource(const QUrl& value) { Assign(this, m_localResource, value, &CorvaneMediaParam::localResourceChanged); }
void CorvaneMediaParam::setServiceId(const QString& value) { Assign(this, m_serviceId, value, &CorvaneMediaParam::serviceIdChanged); }
void CorvaneMediaParam::setDeviceId(const QString& value) { Assign(this, m_deviceId, value, &CorvaneMediaParam::deviceIdChanged); }
void CorvaneMediaParam::setChannelId(const QString& value) { Assign(this, m_channelId, value, &CorvaneMediaParam::channelIdChanged); }
void CorvaneMediaParam::setProfileId(const QString& value) { Assign(this, m_profileId, value, &CorvaneMediaParam::profileIdChanged); }
void CorvaneMediaParam::setSessionId(const QString& value) { Assign(this, m_sessionId, value, &CorvaneMediaParam::sessionIdChanged); }
void CorvaneMediaParam::setPosId(const QString& value) { Assign(this, m_posId, value, &CorvaneMediaParam::posIdChanged); }
void CorvaneMediaParam::setPosPlayback(bool value) { Assign(this, m_isPosPlayback, value, &CorvaneMediaParam::posPlaybackChanged); }
void CorvaneMediaParam::setStartTime(qint64 value) { Assign(this, m_startTime, value, &CorvaneMediaParam::startTimeChanged); }
void CorvaneMediaParam::setEndTime(qint64 value) { Assign(this, m_endTime, value, &CorvaneMediaParam::endTimeChanged); }
void CorvaneMediaParam::setSpeed(double value) { Assign(this, m_speed, value, &CorvaneMediaParam::speedChanged); }
void CorvaneMediaParam::setTrackId(int value) { Assign(this, m_trackId, value, &CorvaneMediaParam::trackIdChanged); }

} // namespace Corvane::Media
