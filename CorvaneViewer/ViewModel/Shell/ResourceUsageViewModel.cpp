#include "ResourceUsageViewModel.h"

#include "Monitor/ResourceMonitor.h"

#include <QDebug>

namespace {

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

ResourceUsageViewModel* ResourceUsageViewModel::instance()
{
    static ResourceUsageViewModel* const model
        = new ResourceUsageViewModel(Corvane::Media::ResourceMonitor::instance());
    return model;
}

ResourceUsageViewModel::ResourceUsageViewModel(Corvane::Media::ResourceMonitor* monitor, QObject* parent)
    : QObject(parent)
{
    // Automatic: the monitor emits from its sampling thread, so the slot runs
    // queued here.
    if (monitor)
        connect(monitor, &Corvane::Media::ResourceMonitor::longtermPeriod, this, &ResourceUsageViewModel::updateUsage);
}

ResourceUsageViewModel::~ResourceUsageViewModel()
{
    qDebug() << "ResourceUsageViewModel::~ResourceUsageViewModel()";
}

void ResourceUsageViewModel::setCpuUsage(double cpuUsage)
{
    m_cpuUsage = cpuUsage;
    emit cpuUsageChanged(m_cpuUsage);
    emit cpuUsageStringChanged();
}

QString ResourceUsageViewModel::cpuUsageString() const
{
    return oneDecimal(m_cpuUsage);
}

double ResourceUsageViewModel::memoryUsage() const
{
    // Before the first sample (and should a reading fail) the total is 0:
    // nothing used rather than a division by zero.
    if (m_totalMemory <= 0)
        return 0;
    return m_usedMemory / m_totalMemory * 100;
}

QString ResourceUsageViewModel::memoryUsageString() const
{
    return oneDecimal(memoryUsage());
}

QString ResourceUsageViewModel::usedMemory() const
{
    return oneDecimal(m_usedMemory / 1024);
}

QString ResourceUsageViewModel::totalMemory() const
{
    return oneDecimal(m_totalMemory / 1024);
}

void ResourceUsageViewModel::updateUsage(double cpuUsage, qlonglong usedMem, qlonglong totalMem)
{
    setCpuUsage(cpuUsage);
    m_usedMemory = static_cast<double>(usedMem);
    m_totalMemory = static_cast<double>(totalMem);
    emit memoryUsageChanged();
    emit memoryUsageStringChanged();
    emit usedMemoryChanged();
    emit totalMemoryChanged();
}
