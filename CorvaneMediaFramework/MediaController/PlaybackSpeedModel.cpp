/*
 * Turns playback speeds into the texts a speed list shows, and list positions back into speeds. A
 * change of selected device reloads the speed table and limits from the device's capabilities. The
 * list is then built per direction on request and kept, and both index conversions work on that
 * kept list. After a device or direction change, the list must therefore be requested again before
 * indexes are converted.
 */
#include "PlaybackSpeedModel.h"

#include "MediaControlModel.h"
#include "Player/CorvaneMediaPlayer.h"

#include <Records/Device.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Corvane::Media {

namespace {

// speedText and indexToSpeed both use these positions, so the order must stay 1/8, 1/4, 1/2.
const QStringList kFractions = {QStringLiteral("1/8"), QStringLiteral("1/4"), QStringLiteral("1/2")};

} // namespace

PlaybackSpeedModel::PlaybackSpeedModel(QObject* parent)
    : QObject(parent)
    , m_link(CorvaneMediaPlayer::coreLink())
    , m_current(defaultSpeeds(true))
{
}

QString PlaybackSpeedModel::speedText(float speed)
{
    const float magnitude = std::fabs(speed);
    QString number;
    // Exact comparison works because these fractions are powers of two, which a float holds
    // without rounding.
    if (magnitude == 0.125f)
        number = kFractions[0];
    else if (magnitude == 0.25f)
        number = kFractions[1];
    else if (magnitude == 0.5f)
        number = kFractions[2];
    else
        number = QString::number(static_cast<double>(magnitude), 'g', 6);
    return (speed < 0 ? QStringLiteral("-x") : QStringLiteral(" x")) + number;
}

QVariantList PlaybackSpeedModel::defaultSpeeds(bool forwardSpeeds)
{
    QVariantList list;
    for (const float speed : {256.f, 128.f, 64.f, 32.f, 16.f, 8.f, 4.f, 2.f, 1.f, 0.5f, 0.25f, 0.125f})
        list.append(speedText(forwardSpeeds ? speed : -speed));
    return list;
}

void PlaybackSpeedModel::connectMediaControlModelSignals(MediaControlModel* sender)
{
    if (!sender)
        return;
    connect(sender, &MediaControlModel::selectedChannelChanged, this, &PlaybackSpeedModel::onSelectedChannelChanged);
}

void PlaybackSpeedModel::onSelectedChannelChanged(const QString& deviceID, const QString&)
{
    // Another channel of the same device has the same speeds, so nothing is reloaded or signalled.
    if (deviceID == m_deviceId)
        return;
    m_deviceId = deviceID;
    Core::Device device;
    if (m_link && m_link->FindDevice(deviceID.toStdString(), device)) {
        m_speeds.clear();
        // Starting at -1 and 1 keeps normal speed within the limits: speeds 0.5 and 4 give -1 and
        // 4.
        m_backward = -1;
        m_forward = 1;
        for (const float speed : device.capability.playbackSpeeds) {
            if (!std::isfinite(speed))
                continue; // no text and no order for it
            m_backward = std::min(m_backward, speed);
            m_forward = std::max(m_forward, speed);
            m_speeds[speed] = speedText(speed);
        }
    } else {
        m_backward = -256;
        m_forward = 256;
    }
    emit selectedDeviceChanged();
    emit maximumBackwardSpeedChanged();
    emit maximumForwardSpeedChanged();
}

QVariantList PlaybackSpeedModel::getSupportedPlaybackSpeeds(bool forwardSpeeds)
{
    if (m_deviceId.isEmpty()) {
        m_current = defaultSpeeds(forwardSpeeds);
        return m_current;
    }
    QVariantList list;
    // The map ascends, so prepending forward and appending backward speeds both put the fastest
    // first: -4, -1, 1, 2 gives " x2", " x1" or "-x4", "-x1".
    for (const auto& [speed, text] : m_speeds) {
        if (forwardSpeeds && speed >= 0)
            list.prepend(text);
        else if (!forwardSpeeds && speed <= 0)
            list.append(text);
    }
    m_current = list;
    return m_current;
}

// Matches by text, sign included, so -2 yields -1 while the forward list is current.
int PlaybackSpeedModel::speedToIndex(float speed) const
{
    const QString text = speedText(speed);
    for (int i = 0; i < m_current.size(); ++i)
        if (m_current.at(i).toString() == text)
            return i;
    return -1;
}

float PlaybackSpeedModel::indexToSpeed(int index) const
{
    if (index < 0 || index >= m_current.size())
        return 0;
    const QString text = m_current.at(index).toString();
    const bool negative = text.startsWith(QLatin1Char('-'));
    // Skips the sign or space and the x: "-x1/8" leaves "1/8", which becomes -0.125.
    const QString number = text.mid(2);
    float value;
    if (number == kFractions[0])
        value = 0.125f;
    else if (number == kFractions[1])
        value = 0.25f;
    else if (number == kFractions[2])
        value = 0.5f;
    else
        value = number.toFloat();
    return negative ? -value : value;
}

} // namespace Corvane::Media
