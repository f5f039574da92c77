/*
 * Registers the worker signals' argument types with Qt's meta-type system, which queued
 * connections need to copy arguments between threads.
 */
#include "LogTableTypes.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace Corvane::Viewer {

void RegisterLogTableMetaTypes()
{
    // Queued connections look types up by name, so each string must match the spelling in the
    // signal's declaration; an alias and its full type are different names.
    qRegisterMetaType<EventLogRecords>("std::shared_ptr<std::vector<Corvane::Core::EventLog>>");
    qRegisterMetaType<AuditLogRecords>("std::shared_ptr<std::vector<Corvane::Core::AuditLog>>");
    qRegisterMetaType<LogRows>("QSharedPointer<QVector<QVector<QVariant>>>");
    qRegisterMetaType<RowOrder>("QSharedPointer<QVector<int>>");
    qRegisterMetaType<QVector<QStringList>>("QVector<QStringList>");
    qRegisterMetaType<QSet<QString>>("QSet<QString>");
}

} // namespace Corvane::Viewer
