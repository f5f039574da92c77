#include "Controller/ControllerManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <libusb.h>

namespace Corvane::Media {

namespace {

QMutex gInstanceMutex;
QPointer<ControllerManager> gInstance;

void DeleteInstance()
{
    QMutexLocker lock(&gInstanceMutex);
    delete gInstance.data();
    gInstance = nullptr;
}

QString Hex4(std::uint16_t value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString DeviceNode(libusb_device* device)
{
    return QStringLiteral("/dev/bus/usb/%1/%2")
        .arg(int(libusb_get_bus_number(device)), 3, 10, QLatin1Char('0'))
        .arg(int(libusb_get_device_address(device)), 3, 10, QLatin1Char('0'));
}

} // namespace

QString ControllerManager::usbFailureText(int error, const QString& deviceNode)
{
    const QString name = QString::fromLatin1(libusb_error_name(error));
    switch (error) {
    case LIBUSB_ERROR_ACCESS:
        return QStringLiteral("%1: this user may not open %2 (see the README's udev rule)").arg(name, deviceNode);
    case LIBUSB_ERROR_NO_DEVICE:
        return QStringLiteral("%1: %2 is gone (the keyboard was pulled out)").arg(name, deviceNode);
    case LIBUSB_ERROR_BUSY:
        return QStringLiteral("%1: another program or driver holds %2").arg(name, deviceNode);
    default:
        return QStringLiteral("%1 on %2").arg(name, deviceNode);
    }
}

ControllerManager* ControllerManager::instance()
{
    QMutexLocker lock(&gInstanceMutex);
    if (!gInstance && QCoreApplication::instance() && !QCoreApplication::closingDown()) {
        gInstance = new ControllerManager();
        // The thread is joined before the application object is gone.
        qAddPostRoutine(DeleteInstance);
    }
    return gInstance.data();
}

ControllerManager::ControllerManager(QObject* parent)
    : ControllerManager(Timing{}, parent)
{
}

ControllerManager::ControllerManager(Timing timing, QObject* parent)
    : QObject(parent)
    , m_timing(timing)
{
    StartTask();
}

ControllerManager::~ControllerManager()
{
    StopTask();
}

void ControllerManager::setUseController(bool use)
{
    m_useController.store(use);
}

void ControllerManager::setMakerVendorId(int vendorId)
{
    m_makerVendorId.store(vendorId);
}

bool ControllerManager::findDpfpDevice(std::uint16_t vendorId, std::uint16_t productId) const
{
    if (vendorId == kVendorId && (productId == kProductIds[0] || productId == kProductIds[1]))
        return true;
    const int maker = m_makerVendorId.load();
    return maker > 0 && maker <= 0xFFFF && vendorId == maker && productId == kMakerProductId;
}

void ControllerManager::StartTask()
{
    qDebug() << "ControllerManager::StartTask()";
    if (m_thread || m_running.load())
        return;
    m_running.store(true);
    m_thread = std::make_shared<std::thread>([this] { pollLoop(); });
}

void ControllerManager::StopTask()
{
    qDebug() << "ControllerManager::StopTask()";
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_running.store(false);
    }
    m_wake.notify_all();
    // A read ends within its time-out, so the join is short.
    if (m_thread && m_thread->joinable())
        m_thread->join();
    m_thread.reset();
}

void ControllerManager::pollLoop()
{
    while (m_running.load()) {
        {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            m_wake.wait_for(lock, m_timing.pollInterval, [this] { return !m_running.load(); });
        }
        if (!m_running.load())
            break;
        if (m_useController.load())
            connectController();
    }
}

void ControllerManager::connectController()
{
    int r = libusb_init(nullptr);
    if (r < 0) {
        qDebug() << "ControllerManager::connectController() - libusb_init - r =" << r;
        return;
    }
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &devices);
    if (count < 0) {
        libusb_exit(nullptr);
        return;
    }
    for (ssize_t i = 0; i < count && m_running.load() && m_useController.load(); ++i) {
        qDebug().nospace() << "usb[" << i << "]";
        libusb_device_descriptor descriptor{};
        r = libusb_get_device_descriptor(devices[i], &descriptor);
        if (r < 0) {
            qDebug() << "ControllerManager::connectController() - failed to get device descriptor r="
                     << libusb_error_name(r);
            continue;
        }
        if (!findDpfpDevice(descriptor.idVendor, descriptor.idProduct))
            continue;
        m_model = 1;
        qDebug().noquote() << "ControllerManager::findDpfpDevice() - idVendor:" << Hex4(descriptor.idVendor)
                           << "idProduct:" << Hex4(descriptor.idProduct);
        // This device, not the first of its ids: two keyboards of one model
        // are read one after the other.
        m_handle = nullptr;
        r = libusb_open(devices[i], &m_handle);
        if (r < 0 || !m_handle) {
            qDebug().noquote() << "ControllerManager::connectController() - findDpfpDevice - r ="
                               << usbFailureText(r, DeviceNode(devices[i]));
            m_handle = nullptr;
            continue;
        }
        if (claimKeyboardInterface()) {
            // Only a keyboard whose reports can be read is announced.
            emit controllerConnectStatusChanged();
            readLoop();
            libusb_release_interface(m_handle, 0);
        }
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    libusb_free_device_list(devices, 1);
    libusb_exit(nullptr);
}

bool ControllerManager::claimKeyboardInterface()
{
    // The keyboard's HID interface is normally held by the kernel's HID
    // driver, which libusb detaches while claiming. With no driver bound
    // the interface is claimed as it is: there is nothing to detach, and a
    // usbfs without disconnect-and-claim would fail the detaching claim.
    // Where libusb cannot tell (other platforms), it is asked to detach.
    if (libusb_kernel_driver_active(m_handle, 0) != 0) {
        const int r = libusb_set_auto_detach_kernel_driver(m_handle, 1);
        if (r < 0)
            qDebug() << "Cannot set auto-detach kernel driver:" << libusb_error_name(r);
    }
    const int r = libusb_claim_interface(m_handle, 0);
    if (r == 0)
        return true;
    qDebug().noquote() << "ControllerManager::connectController() - libusb_claim_interface - r ="
                       << usbFailureText(r, DeviceNode(libusb_get_device(m_handle)));
    return false;
}

void ControllerManager::readLoop()
{
    int counter = 0;
    bool shortReportLogged = false;
    while (m_useController.load() && m_running.load()) {
        m_report.fill(0);
        int actualLength = 0;
        const int r = readControllerData(&actualLength);
        // No report within the time-out: look at the flags and read again.
        if (r == LIBUSB_ERROR_TIMEOUT)
            continue;
        if (r < 0) {
            qDebug() << "ControllerManager::readControllerData() - F0 error :" << r << "actual_length=" << actualLength;
            qDebug() << "ControllerManager::connectController() - readControllerData - r =" << libusb_error_name(r);
            return; // an unplugged keyboard ends here
        }
        // A short transfer is dropped whole: the bytes it did not deliver
        // would read as the joystick at its end. It is not counted either;
        // the first of a connection is logged.
        if (actualLength < int(ControllerKpd4100::kReportLength)) {
            if (!shortReportLogged)
                qDebug() << "ControllerManager::readControllerData() - short report dropped, actual_length="
                         << actualLength;
            shortReportLogged = true;
            continue;
        }
        const bool decode = counter == 0;
        counter = (counter + 1) % m_decodeInterval;
        if (!decode || m_model != 1)
            continue;
        m_decoder.parseReport(m_report.data(), std::size_t(actualLength));
        const ControllerModel::ControllerMode mode = m_decoder.mode();
        if (m_decoder.axesChanged())
            emit ptzChanged(mode, m_decoder.pan(), m_decoder.tilt(), m_decoder.zoom());
        if (m_decoder.buttonChanged())
            emit buttonChanged(mode, m_decoder.action());
    }
}

int ControllerManager::readControllerData(int* actualLength)
{
    return libusb_interrupt_transfer(m_handle, kReportEndpoint, m_report.data(), int(m_report.size()), actualLength,
                                     unsigned(m_timing.readTimeout.count()));
}

} // namespace Corvane::Media
