#pragma once

// Texts and row orders shared by the log tables' workers and models.

#include "LogTableTypes.h"

#include <QString>

#include <string>

namespace Corvane::Viewer {

// A word of the user interface in the current language ("CorvaneLinguist").
QString Linguist(const char* key);
QString Linguist(const QString& key);

// The name a removed device or channel is shown with: the name kept for it
// and " [Deleted]", or "Deleted" alone when the log database kept none.
QString DeletedDeviceText(const DeletedDevices& deleted, const std::string& deviceID);
QString DeletedChannelText(const DeletedDevices& deleted, const std::string& deviceID, const std::string& channelID);

// Row numbers 0 .. n-1 ordered by the text of `column`, descending, without
// regard to case; rows of texts that differ only in case keep their order.
RowOrder DescendingOrderBy(const QVector<QVector<QVariant>>& rows, int column);
// Row numbers 0 .. n-1.
RowOrder RecordOrder(int count);

// The rows of a stored descending order as shown: a copy for descending,
// the reversed copy for ascending; empty for a missing order.
QVector<int> ShownOrder(const RowOrder& descending, Qt::SortOrder order);

} // namespace Corvane::Viewer
