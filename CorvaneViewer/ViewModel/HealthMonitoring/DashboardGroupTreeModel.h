#pragma once

#include <BaseTreeModel.h>

#include <Records/Group.h>

#include <QObject>

#include <map>
#include <string>

// The groups of the dashboard's "GROUP" camera filter, nested as the cache
// nests them (a group whose parent is unknown sits under the root). QML
// reads each node's uuid through role 257.
class DashboardGroupTreeModel : public BaseTreeModel
{
    Q_OBJECT

public:
    explicit DashboardGroupTreeModel(QObject* parent = nullptr);
    ~DashboardGroupTreeModel() override;

    // Rebuilds the tree in one reset, then asks the view to re-filter and
    // open its root.
    void setGroups(const std::map<std::string, Corvane::Core::Group>& groups);

signals:
    void invalidate();
    void expandRoot();
};
