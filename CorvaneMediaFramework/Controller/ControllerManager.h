#pragma once

#include "Controller/ControllerKpd4100.h"
#include "Controller/ControllerModel.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct libusb_device_handle;

namespace Corvane::Media {

// The USB PTZ keyboard. A thread of its own looks for a supported keyboard
// on the USB bus every poll interval while the use-controller flag is set,
// reads its input reports, decodes every 15th and emits what changed.
//
// Each connection attempt initialises libusb, and releases the claimed
// interface, the device handle, the device list and the library again when
// it ends, so nothing stays open between attempts. The read waits a short
// time-out, not for ever, so the loop sees the flags even when the keyboard
// is silent, and the destructor joins the thread instead of leaving it
// behind.
//
// Threads: the polling thread owns the device fields and the decoder; the
// GUI thread writes the use-controller flag and the keyboard mode. The
// flags, the maker's vendor id and the decoder's mode are atomic. All three
// signals are emitted on the polling thread (QML receives them queued).
class ControllerManager : public QObject
{
    Q_OBJECT
    // These three always read true; they give QML the notify signals.
    Q_PROPERTY(bool ptz READ ptz NOTIFY ptzChanged)
    Q_PROPERTY(bool button READ button NOTIFY buttonChanged)
    Q_PROPERTY(bool controllerConnectStatus READ controllerConnectStatus NOTIFY controllerConnectStatusChanged)
    Q_PROPERTY(Corvane::Media::ControllerModel::ControllerMode kpd4100ControllerMode READ kpd4100ControllerMode WRITE
                   setKpd4100ControllerMode)
public:
    // The supported keyboards' (vendor id, product id) pairs; the third's
    // vendor id is the keyboard maker's own, a setting (makerVendorId).
    static constexpr std::uint16_t kVendorId = 0x068E;
    static constexpr std::uint16_t kProductIds[2] = {0x005B, 0x00CA};
    static constexpr std::uint16_t kMakerProductId = 0x2001;
    static constexpr unsigned char kReportEndpoint = 0x81;
    static constexpr int kDecodeInterval = 15;

    struct Timing
    {
        // Between the end of one connection attempt and the next.
        std::chrono::milliseconds pollInterval{5000};
        // How long one read waits for a report before the loop looks at
        // its flags again.
        std::chrono::milliseconds readTimeout{100};
    };

    // The process-wide manager, made on first call; null once the
    // application is closing down (or before it exists). It is deleted
    // when the application object goes.
    static ControllerManager* instance();

    explicit ControllerManager(QObject* parent = nullptr);
    explicit ControllerManager(Timing timing, QObject* parent = nullptr);
    ~ControllerManager() override;

    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Takes effect at the next poll; cleared, it ends an open read loop at
    // its next read.
    void setUseController(bool use);
    bool useController() const { return m_useController.load(); }

    // The vendor id of the third supported pair (the keyboard maker's own,
    // with product id 0x2001); 0 leaves that pair out.
    void setMakerVendorId(int vendorId);
    int makerVendorId() const { return m_makerVendorId.load(); }

    // True for the (vendor, product) pairs of the supported keyboards.
    bool findDpfpDevice(std::uint16_t vendorId, std::uint16_t productId) const;

    // A libusb failure for the log: the error's name and what it means for
    // the keyboard at deviceNode (/dev/bus/usb/BBB/DDD).
    static QString usbFailureText(int error, const QString& deviceNode);

    bool ptz() const { return true; }
    bool button() const { return true; }
    bool controllerConnectStatus() const { return true; }

    ControllerModel::ControllerMode kpd4100ControllerMode() const { return m_decoder.mode(); }
    void setKpd4100ControllerMode(ControllerModel::ControllerMode mode) { m_decoder.setMode(mode); }

signals:
    void ptzChanged(ControllerModel::ControllerMode controllerMode, int panValue, int tiltValue, int zoomValue);
    void buttonChanged(ControllerModel::ControllerMode controllerMode,
                       ControllerKpd4100::ControllerButtonAction controllerButtonAction);
    void controllerConnectStatusChanged();

private:
    void StartTask();
    void StopTask();
    void pollLoop();
    void connectController();
    bool claimKeyboardInterface();
    void readLoop();
    int readControllerData(int* actualLength);

    Timing m_timing;
    std::shared_ptr<std::thread> m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_useController{false};
    std::atomic<int> m_makerVendorId{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    int m_decodeInterval = kDecodeInterval;

    // Polling thread only.
    libusb_device_handle* m_handle = nullptr;
    int m_model = 0;
    ControllerKpd4100 m_decoder;
    ControllerReport m_report{};
};

} // namespace Corvane::Media
