#pragma once

#include "LogTableTypes.h"
#include "LogWorkerThread.h"

#include <Records/EventLog.h>

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QCoreServiceManager;

// The worker of the system log table: one row of four texts per entry (date
// and time, device, log type, description), the three row orders, the
// devices and the type keys that occur.
class SystemLogThread : public Corvane::Viewer::LogWorkerThread<Corvane::Core::EventLog>
{
    Q_OBJECT

public:
    explicit SystemLogThread(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~SystemLogThread() override;

    // GUI thread; returns at once.
    void startProcess(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                      std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs);

    // The description of one entry; empty for a type without one or when
    // the parameter it names is missing.
    static QString getDescription(const std::string& type, const std::map<std::string, std::string>& sourceParameters,
                                  const std::map<std::string, std::string>& dataParameters);

signals:
    void processCompleted(std::shared_ptr<std::vector<Corvane::Core::EventLog>> eventLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> cameraDescIndex,
                          QSharedPointer<QVector<int>> eventDescIndex, QVector<QStringList> cameraList,
                          QSet<QString> eventList);

protected:
    void build(const Corvane::Viewer::DeletedDevices& deletedDevices, const Records& records) override;

private:
    QCoreServiceManager* m_bridge = nullptr;
};
