#pragma once

// The values the log tables' workers hand to the GUI thread in one queued
// signal: the records they worked on, the display rows (one vector of cell
// texts per row) and row orders (row numbers sorted descending by a column).

#include <Records/AuditLog.h>
#include <Records/DeletedDevice.h>
#include <Records/EventLog.h>

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::Viewer {

using DeletedDevices = std::shared_ptr<std::map<std::string, Corvane::Core::DeletedDevice>>;
using EventLogRecords = std::shared_ptr<std::vector<Corvane::Core::EventLog>>;
using AuditLogRecords = std::shared_ptr<std::vector<Corvane::Core::AuditLog>>;
using LogRows = QSharedPointer<QVector<QVector<QVariant>>>;
using RowOrder = QSharedPointer<QVector<int>>;

// Registers the types above (and the lists of the filter trees) under the
// names the queued signals use; safe to call more than once.
void RegisterLogTableMetaTypes();

} // namespace Corvane::Viewer

Q_DECLARE_METATYPE(Corvane::Viewer::EventLogRecords)
Q_DECLARE_METATYPE(Corvane::Viewer::AuditLogRecords)
Q_DECLARE_METATYPE(Corvane::Viewer::LogRows)
Q_DECLARE_METATYPE(Corvane::Viewer::RowOrder)
