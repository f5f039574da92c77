#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Corvane::Media {
class ResourceMonitor;
}

// The CPU and memory indicator in every window's header: the resource
// monitor's slow samples (about one a second) as the two bars' percentages
// and as ready-made texts. One process-wide instance, published as
// "resourceUsageViewModel". Lives in the GUI thread; the monitor samples on
// a thread of its own, so its samples arrive here queued.
class ResourceUsageViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double cpuUsage READ cpuUsage WRITE setCpuUsage NOTIFY cpuUsageChanged)
    Q_PROPERTY(QString cpuUsageString READ cpuUsageString NOTIFY cpuUsageStringChanged)
    Q_PROPERTY(double memoryUsage READ memoryUsage NOTIFY memoryUsageChanged)
    Q_PROPERTY(QString memoryUsageString READ memoryUsageString NOTIFY memoryUsageStringChanged)
    Q_PROPERTY(QString usedMemory READ usedMemory NOTIFY usedMemoryChanged)
    Q_PROPERTY(QString totalMemory READ totalMemory NOTIFY totalMemoryChanged)

public:
    // Over the process-wide monitor, which it starts; kept until exit.
    static ResourceUsageViewModel* instance();

    // Follows `monitor` (tests give one they step by hand); null follows
    // nothing.
    explicit ResourceUsageViewModel(Corvane::Media::ResourceMonitor* monitor, QObject* parent = nullptr);
    ~ResourceUsageViewModel() override;

    double cpuUsage() const { return m_cpuUsage; }
    // Stores and notifies also when the value is the same.
    void setCpuUsage(double cpuUsage);
    QString cpuUsageString() const;
    // Used / total in percent; 0 while the total is unknown (0).
    double memoryUsage() const;
    QString memoryUsageString() const;
    // GiB, one decimal.
    QString usedMemory() const;
    QString totalMemory() const;

public slots:
    // One slow sample: CPU in percent, memory in MiB.
    void updateUsage(double cpuUsage, qlonglong usedMem, qlonglong totalMem);

signals:
    void cpuUsageChanged(double cpuUsage);
    void cpuUsageStringChanged();
    void memoryUsageChanged();
    void memoryUsageStringChanged();
    void usedMemoryChanged();
    void totalMemoryChanged();

private:
    double m_cpuUsage = 0;
    double m_usedMemory = 0;  // MiB
    double m_totalMemory = 0; // MiB
};
