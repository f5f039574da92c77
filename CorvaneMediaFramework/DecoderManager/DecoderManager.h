#pragma once

#include "DecoderManager/DecodeMethod.h"
#include "DecoderManager/HardwareProbe.h"
#include "DecoderManager/SystemLogSink.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Corvane::Media {

class ResourceMonitor;

// Decides which decoding path each new video decoder may use (pixel budgets
// per hardware path) and protects the machine from processor overload: when
// the system load stays above 70 % the whole viewer decodes key frames only
// (I-frame mode) until the load has eased. The load watched is the whole
// machine's, not this process's share: other programs starving the viewer
// show as late pictures just as its own decoding does. A program measuring
// its own decoding (a benchmark on a shared machine) can switch the
// protection off; the manager then still notes how often the load would
// have triggered it.
class DecoderManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPixelsPerChannel = 2073600; // one 1920 x 1080 channel
    // The largest picture decoded at all: a whole default hardware budget
    // (16 channels, 7680 x 4320). Sizes come from streams and files; a
    // larger one is refused before it reaches a budget or an allocation.
    static constexpr int64_t kMaxPicturePixels = 16LL * kPixelsPerChannel;
    // A size a decoder may be opened for: not negative and at most
    // kMaxPicturePixels (0 x 0: not known before decoding).
    static bool isServableSize(int64_t width, int64_t height);
    static constexpr int kHistoryLength = 20;
    static constexpr int kOverloadHistoryLength = 150;
    static constexpr double kOverloadPercent = 70.0;
    static constexpr unsigned kCudaEncoderDriver = 52741;

    // monitor may be null (tests feed checkCpuUsage themselves).
    DecoderManager(std::shared_ptr<IHardwareProbe> probe, ResourceMonitor* monitor, QObject* parent = nullptr);
    ~DecoderManager() override;

    // The process-wide manager, created on first use: FFmpeg probe and the
    // process-wide resource monitor.
    static DecoderManager* instance();

    void setSystemLogSink(std::shared_ptr<ISystemLogSink> sink);
    void setUseHardwareDecoding(bool use) { m_useHardwareDecoding = use; }
    bool useHardwareDecoding() const { return m_useHardwareDecoding.load(); }
    void setCudaChannelCount(int count);
    void setQsvChannelCount(int count);
    void setToolboxChannelCount(int count);

    int GetAvaliableCodecMethod(int pixels, int excludedMethod, bool isSequence);
    void DecoderClosed(int method, int pixels, bool isSequence);
    bool useCudaEncoder();
    bool isIFrameMode() const { return m_iFrameMode.load(); }
    // On by default. Switching it off leaves I-frame mode at once and keeps
    // decoding every frame whatever the load.
    Q_INVOKABLE void setOverloadProtection(bool on);
    bool overloadProtection() const { return m_overloadProtection.load(); }
    // Samples whose 20-sample average was above 70 %, with or without the
    // protection, and how often I-frame mode began.
    int overloadSamples() const { return m_overloadSamples.load(); }
    int iFrameModeEntries() const { return m_iFrameModeEntries.load(); }

    // Read-outs for tests and diagnostics.
    int usedPixels(int method);
    int totalPixels(int method);
    int totalPixel();

signals:
    void cudaChannelCountChanged(int count);
    void qsvChannelCountChanged(int count);
    void toolboxChannelCountChanged(int count);

public slots:
    void checkCpuUsage(double cpuUsage, qlonglong usedMem, qlonglong totalMem, double currentProcess);
    bool supportsHardwareDecoding();
    void switchFullFrameMode();

private:
    void probe();
    void endOverloadIfBelow(const char* caller);
    void writeModeLog(bool iFrame, double cpuAverage);

    std::shared_ptr<IHardwareProbe> m_probe;
    std::shared_ptr<ISystemLogSink> m_logSink;
    std::atomic<bool> m_useHardwareDecoding{false};
    bool m_qsvSupported = false;
    bool m_cudaSupported = false;
    bool m_toolboxSupported = false;
    bool m_cudaEncoderSupported = false;
    int m_qsvUsed = 0;
    int m_cuvidUsed = 0;
    int m_toolboxUsed = 0;
    int m_qsvChannelCount = 0;
    int m_cudaChannelCount = 0;
    int m_toolboxChannelCount = 0;
    int m_qsvTotal = 33177600;
    int m_cuvidTotal = 33177600;
    int m_toolboxTotal = 16588800;
    std::mutex m_mutex;
    int64_t m_totalPixel = 0;
    QList<double> m_cpuHistory;
    double m_cpuAverage = 0;
    QList<double> m_processHistory;
    double m_processAverage = 0;
    std::atomic<bool> m_iFrameMode{false};
    std::atomic<bool> m_overloadProtection{true};
    std::atomic<int> m_overloadSamples{0};
    std::atomic<int> m_iFrameModeEntries{0};
    int64_t m_pixelAtOverload = 0;
    QList<double> m_overloadHistory;
};

} // namespace Corvane::Media
