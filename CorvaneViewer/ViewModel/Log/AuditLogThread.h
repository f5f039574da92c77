#pragma once

#include "LogTableTypes.h"
#include "LogWorkerThread.h"

#include <Records/AuditLog.h>

#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

class QCoreServiceManager;

// The worker of the audit log table. From one result it builds one row of
// five texts per record of a known type (date and time, user, target, log
// type, sentence), the four row orders and the values of the three filter
// trees. `recordIndex` names the record of each row: records of unknown
// types, and device or channel records while the object cache is missing,
// get no row, so row and record numbers part ways.
class AuditLogThread : public Corvane::Viewer::LogWorkerThread<Corvane::Core::AuditLog>
{
    Q_OBJECT

public:
    explicit AuditLogThread(QCoreServiceManager* bridge, QObject* parent = nullptr);
    ~AuditLogThread() override;

    // GUI thread; returns at once.
    void startProcess(std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>> deletedDevices,
                      std::shared_ptr<std::vector<Corvane::Core::AuditLog>> auditLogs);

signals:
    void processCompleted(std::shared_ptr<std::vector<Corvane::Core::AuditLog>> auditLogs,
                          QSharedPointer<QVector<QVector<QVariant>>> data,
                          QSharedPointer<QVector<int>> dateTimeDescIndex, QSharedPointer<QVector<int>> userDescIndex,
                          QSharedPointer<QVector<int>> cameraDescIndex, QSharedPointer<QVector<int>> eventDescIndex,
                          QSet<QString> userList, QVector<QStringList> cameraList, QSet<QString> logTypeList,
                          QSharedPointer<QVector<int>> recordIndex);

protected:
    void build(const Corvane::Viewer::DeletedDevices& deletedDevices, const Records& records) override;

private:
    QCoreServiceManager* m_bridge = nullptr;
};
