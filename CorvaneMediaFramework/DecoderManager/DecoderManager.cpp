/*
 * Hands each new decoder a hardware path or software according to pixel budgets, and switches
 * key-frame-only mode on and off by processor load. Hardware support is probed once, in the
 * constructor. A granted GetAvaliableCodecMethod call reserves pixels, and DecoderClosed must give
 * them back with the same method, count and sequence flag. Load samples enter through
 * checkCpuUsage, which can start or end I-frame mode; closing decoders, switching protection off
 * and switchFullFrameMode can end it too. Budgets, histories and the pixel sum share m_mutex,
 * while the mode flag is atomic and can be read without it.
 */
#include "DecoderManager/DecoderManager.h"

#include "Log.h"
#include "Monitor/ResourceMonitor.h"

#include <QDebug>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace Corvane::Media {
namespace {

// The sum starts with 0.0 so that it stays a double; an empty list gives 0 instead of a division
// by zero.
double mean(const QList<double>& values)
{
    if (values.isEmpty())
        return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

const char* pathName(int method)
{
    switch (method) {
    case DecodeQSV: return "QSV";
    case DecodeCUVID: return "CUVID";
    case DecodeToolbox: return "VIDEOTOOLBOX";
    default: return "SW";
    }
}

} // namespace

// Probing comes before the connection, so the support flags are settled when the first load sample
// arrives. With a null probe each flag stays false and only software decoding is granted.
DecoderManager::DecoderManager(std::shared_ptr<IHardwareProbe> hardwareProbe, ResourceMonitor* monitor,
                               QObject* parent)
    : QObject(parent)
    , m_probe(std::move(hardwareProbe))
{
    qDebug() << "DecoderManager()";
    probe();
    if (monitor)
        connect(monitor, &ResourceMonitor::normalPeriod, this, &DecoderManager::checkCpuUsage);
}

DecoderManager::~DecoderManager()
{
    qDebug() << "~DecoderManager()";
}

// The static is initialised once even with concurrent first calls. The object is never deleted, so
// decoders closing late still find it.
DecoderManager* DecoderManager::instance()
{
    static DecoderManager* manager
        = new DecoderManager(std::make_shared<FFmpegHardwareProbe>(), ResourceMonitor::instance());
    return manager;
}

void DecoderManager::setSystemLogSink(std::shared_ptr<ISystemLogSink> sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logSink = std::move(sink);
}

void DecoderManager::probe()
{
    if (!m_probe)
        return;
    m_qsvSupported = m_probe->deviceAvailable(DecodeQSV);
    if (m_qsvSupported)
        CLOG_INFO(LogTag::None, "DecoderManager::supportsHardwareDecoding() QSV Support");
    m_cudaSupported = m_probe->deviceAvailable(DecodeCUVID);
    if (m_cudaSupported) {
        CLOG_INFO(LogTag::None, "DecoderManager::supportsHardwareDecoding() CUDA Support");
        unsigned version = 0;
        // The driver version matters only for the encoder: 52741 enables it, 52740 doesn't. CUDA
        // decoding stays available either way.
        switch (m_probe->nvidiaDriverVersion(version)) {
        case IHardwareProbe::DriverQuery::NotInitialised:
            CLOG_ERROR(LogTag::None, "DecoderManager::supportsHardwareDecoding() NVIDIA Api not initialized");
            break;
        case IHardwareProbe::DriverQuery::Failed:
            CLOG_ERROR(LogTag::None, "DecoderManager::supportsHardwareDecoding() NVIDIA Api get driver version failed");
            break;
        case IHardwareProbe::DriverQuery::Ok:
            if (version < kCudaEncoderDriver) {
                CLOG_INFO(LogTag::None,
                          "DecoderManager::supportsHardwareDecoding() CUDA encoder not support. NVIDIA driver version : {}",
                          version);
            } else {
                CLOG_INFO(LogTag::None,
                          "DecoderManager::supportsHardwareDecoding() CUDA encoder support. NVIDIA driver version : {}",
                          version);
                m_cudaEncoderSupported = true;
            }
            break;
        }
    }
    m_toolboxSupported = m_probe->deviceAvailable(DecodeToolbox);
    if (m_toolboxSupported)
        CLOG_INFO(LogTag::None, "DecoderManager::supportsHardwareDecoding() TOOLBOX Support");
}

// Replaces the path's whole budget, even one GetAvaliableCodecMethod has shrunk; 16 channels give
// 33177600 pixels. Pixels in use are left alone, so a lower count only holds back new decoders.
void DecoderManager::setCudaChannelCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cudaChannelCount = count;
    m_cuvidTotal = count * kPixelsPerChannel;
}

void DecoderManager::setQsvChannelCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_qsvChannelCount = count;
    m_qsvTotal = count * kPixelsPerChannel;
}

void DecoderManager::setToolboxChannelCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_toolboxChannelCount = count;
    m_toolboxTotal = count * kPixelsPerChannel;
}

// Called with the mutex held.
void DecoderManager::endOverloadIfBelow(const char* caller)
{
    // With 8294400 pixels at the overload, closing one 2073600-pixel decoder leaves 6220800 and
    // ends the mode at once, without waiting for the load history. A mark of 0 also passes; that
    // is the state with no overload recorded.
    if (m_totalPixel < m_pixelAtOverload || m_pixelAtOverload <= 0) {
        CLOG_INFO(LogTag::None, "[CPU Check] {}() iframe mode has been ended - totalpixel {}, pixelAtOverload {}",
                  caller, m_totalPixel, m_pixelAtOverload);
        m_pixelAtOverload = 0;
        // exchange returns the old value, so the entry is written only if the mode was on.
        if (m_iFrameMode.exchange(false))
            writeModeLog(false, m_cpuAverage);
    }
}

bool DecoderManager::isServableSize(int64_t width, int64_t height)
{
    // Both sides are bounded before the multiplication, so the product stays near 1.1e15 at most
    // and can't overflow int64_t.
    return width >= 0 && height >= 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels
        && width * height <= kMaxPicturePixels;
}

int DecoderManager::GetAvaliableCodecMethod(int pixels, int excludedMethod, bool isSequence)
{
    // Decoders refuse such sizes before they ask; a count outside the range
    // never enters the budgets (DecoderClosed ignores it the same way).
    if (pixels < 0 || pixels > kMaxPicturePixels)
        return DecodeSW;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before a path is chosen, so software decoders weigh in the overload comparison too.
    // Sequence decoders stay out of this sum but still use hardware budget.
    if (!isSequence) {
        m_totalPixel += pixels;
        endOverloadIfBelow("GetAvaliableCodecMethod");
    }
    if (!m_useHardwareDecoding.load())
        return DecodeSW;

    // Puts the excluded path's budget two channels below its present use. With ten channels in use
    // the total drops to eight, and a 2073600-pixel decoder fits again only after three such
    // channels are released. With nothing in use the total turns negative, and the path stays
    // closed until a channel-count setter replaces it.
    auto shrink = [&](int& total, int used) {
        const int old = total;
        total = used - 2 * kPixelsPerChannel;
        const int maxCount = std::max(0, total / kPixelsPerChannel);
        CLOG_INFO(LogTag::None, "DecoderManager::GetAvaliableCodecMethod() decrease {} total : {} to {}, maxCount: {}",
                  pathName(excludedMethod), old, total, maxCount);
        qDebug() << "DecoderManager::GetAvaliableCodecMethod() decrease" << pathName(excludedMethod) << "total :" << old
                 << "to" << total << ", maxCount:" << maxCount;
    };
    switch (excludedMethod) {
    case DecodeQSV: shrink(m_qsvTotal, m_qsvUsed); break;
    case DecodeCUVID: shrink(m_cuvidTotal, m_cuvidUsed); break;
    case DecodeToolbox: shrink(m_toolboxTotal, m_toolboxUsed); break;
    default: break;
    }

    int granted = DecodeSW;
    // The order of preference is CUVID, QSV, toolbox, and a budget may be filled exactly: 31104000
    // used plus 2073600 meets the default 33177600. QSV also needs at least 921600 pixels. Check
    // and reservation share one lock, so two decoders can't take the same room.
    if (excludedMethod != DecodeCUVID && m_cudaSupported && m_cuvidTotal >= m_cuvidUsed + pixels) {
        m_cuvidUsed += pixels;
        granted = DecodeCUVID;
    } else if (excludedMethod != DecodeQSV && m_qsvSupported && m_qsvTotal >= m_qsvUsed + pixels && pixels > 921599) {
        m_qsvUsed += pixels;
        granted = DecodeQSV;
    } else if (excludedMethod != DecodeToolbox && m_toolboxSupported && m_toolboxTotal >= m_toolboxUsed + pixels) {
        m_toolboxUsed += pixels;
        granted = DecodeToolbox;
    }
    if (granted != DecodeSW)
        CLOG_INFO(LogTag::None, "DecoderManager::DecoderOpened() method {}, pixelSize {}, QSV {}, CUVID {}, VIDEOTOOLBOX {}",
                  granted, pixels, m_qsvUsed, m_cuvidUsed, m_toolboxUsed);
    return granted;
}

// Undoes one GetAvaliableCodecMethod call. The method must be the one granted there, or the pixels
// come off the wrong budget; software has none, so only the overall sum can change.
void DecoderManager::DecoderClosed(int method, int pixels, bool isSequence)
{
    if (pixels < 0 || pixels > kMaxPicturePixels)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!isSequence) {
        m_totalPixel -= pixels;
        endOverloadIfBelow("DecoderClosed");
    }
    switch (method) {
    case DecodeQSV: m_qsvUsed -= pixels; break;
    case DecodeCUVID: m_cuvidUsed -= pixels; break;
    case DecodeToolbox: m_toolboxUsed -= pixels; break;
    default: break;
    }
    CLOG_INFO(LogTag::None,
              "DecoderManager::DecoderClosed() method {}, pixelSize {}, QSV {}, CUVID {}, VIDEOTOOLBOX {}, isSequence {}",
              method, pixels, m_qsvUsed, m_cuvidUsed, m_toolboxUsed, isSequence);
}

bool DecoderManager::supportsHardwareDecoding()
{
    CLOG_INFO(LogTag::None, m_qsvSupported ? "DecoderManager::supportsHardwareDecoding() QSV Support"
                                           : "DecoderManager::supportsHardwareDecoding() QSV Not support");
    CLOG_INFO(LogTag::None, m_cudaSupported ? "DecoderManager::supportsHardwareDecoding() CUDA Support"
                                            : "DecoderManager::supportsHardwareDecoding() CUDA Not support");
    CLOG_INFO(LogTag::None, m_toolboxSupported ? "DecoderManager::supportsHardwareDecoding() TOOLBOX Support"
                                               : "DecoderManager::supportsHardwareDecoding() TOOLBOX not support");
    return m_qsvSupported || m_cudaSupported;
}

bool DecoderManager::useCudaEncoder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_useHardwareDecoding.load() && m_cudaEncoderSupported;
}

int DecoderManager::usedPixels(int method)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return method == DecodeQSV ? m_qsvUsed : method == DecodeCUVID ? m_cuvidUsed : method == DecodeToolbox ? m_toolboxUsed : 0;
}

// May be negative once a budget has been shrunk; a method without a budget gives 0.
int DecoderManager::totalPixels(int method)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return method == DecodeQSV ? m_qsvTotal : method == DecodeCUVID ? m_cuvidTotal : method == DecodeToolbox ? m_toolboxTotal : 0;
}

int DecoderManager::totalPixel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_totalPixel);
}

void DecoderManager::checkCpuUsage(double cpuUsage, qlonglong, qlonglong, double currentProcess)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cpuHistory.append(cpuUsage);
    m_processHistory.append(currentProcess);
    while (m_cpuHistory.size() > kHistoryLength)
        m_cpuHistory.removeFirst();
    while (m_processHistory.size() > kHistoryLength)
        m_processHistory.removeFirst();
    m_cpuAverage = mean(m_cpuHistory);

    // Until all 20 samples are present nothing counts as overload, so a brief peak at the start is
    // ignored. The counter rises even with protection off.
    const bool overloaded = m_cpuAverage > kOverloadPercent && m_cpuHistory.size() == kHistoryLength;
    if (overloaded)
        ++m_overloadSamples;
    // The process average taken here is this program's share while it still decoded each frame;
    // the way back below relies on it. Clearing the overload history limits it to samples of this
    // I-frame period.
    if (overloaded && !m_iFrameMode.load() && m_overloadProtection.load()) {
        ++m_iFrameModeEntries;
        m_processAverage = mean(m_processHistory);
        m_overloadHistory.clear();
        m_pixelAtOverload = m_totalPixel;
        m_iFrameMode = true;
        writeModeLog(true, m_cpuAverage);
        CLOG_INFO(LogTag::None, "[CPU Check] overload!!!! usage {}, pixel {}, iframemode {}, process avg usage {}",
                  m_cpuAverage, m_totalPixel, true, m_processAverage);
        qDebug() << "[CPU Check] overload!!!! usage" << m_cpuAverage << ", pixel" << m_totalPixel << ", iframemode true"
                 << ", process avg usage" << m_processAverage;
    }
    if (m_iFrameMode.load()) {
        m_overloadHistory.append(cpuUsage);
        if (m_overloadHistory.size() > kOverloadHistoryLength) {
            m_overloadHistory.removeFirst();
            const double overloadMean = mean(m_overloadHistory);
            // Estimates the load after a return to full decoding by swapping the process's present
            // share for its share at the overload. With a mean of 50, a present share of 10 and 25
            // before, 65 is under 70 and the mode ends; with 35 before, 75 keeps it on. The test
            // first runs at the 151st sample.
            if (overloadMean - currentProcess + m_processAverage < kOverloadPercent) {
                CLOG_INFO(LogTag::None, "[CPU Check] change to full frame mode 30seconds cpu avg {}, process avg usage {}",
                          overloadMean, m_processAverage);
                qDebug() << "[CPU Check] change to full frame mode 30seconds cpu avg" << overloadMean
                         << ", process avg usage" << m_processAverage;
                m_processAverage = 0;
                m_iFrameMode = false;
                writeModeLog(false, m_cpuAverage);
            }
        }
    }
}

void DecoderManager::setOverloadProtection(bool on)
{
    CLOG_INFO(LogTag::None, "[CPU Check] overload protection {}", on ? "on" : "off");
    // Flag and mode change under one lock, so checkCpuUsage can't enter I-frame mode between the
    // two.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overloadProtection = on;
    if (!on && m_iFrameMode.exchange(false)) {
        m_processAverage = 0;
        writeModeLog(false, m_cpuAverage);
    }
}

// Protection keeps its setting, so while it is on the next sample with a 20-sample average above
// 70 starts I-frame mode again.
void DecoderManager::switchFullFrameMode()
{
    CLOG_INFO(LogTag::None, "[CPU Check] switchFullFrameMode, set iframe mode as false");
    qDebug() << "[CPU Check] switchFullFrameMode, set iframe mode as false";
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_iFrameMode.exchange(false))
        writeModeLog(false, m_cpuAverage);
}

// Called with the mutex held; the sink posts the request and returns, so it
// never calls back into the manager.
void DecoderManager::writeModeLog(bool iFrame, double cpuAverage)
{
    // Without a sink the mode still changes; only the log entry is dropped.
    if (!m_logSink)
        return;
    Core::EventLog entry;
    entry.eventLogID = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    entry.serviceUtcTimeMsec = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
    entry.deviceUtcTimeMsec = 0;
    entry.type = iFrame ? "SystemEvent.IFrameMode" : "SystemEvent.FullFrameMode";
    entry.isService = true;
    // The load goes with the entry's data: the core's system log keeps an
    // added entry's data parameters (and the log view shows "CPU : n%").
    if (iFrame)
        entry.dataParameters["CPU"] = QString::number(cpuAverage, 'f', 1).toStdString();
    auto request = std::make_shared<Core::AddLogRequest>();
    request->eventLogs.push_back(std::move(entry));
    m_logSink->AddLog(request);
}

} // namespace Corvane::Media
