#pragma once

#include "Resource/ResourceTreeModel.h"
#include "Resource/TreeProxyModel.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace Corvane::Player {

// The resource panel's view model: the local-file tree, its sorted and
// filtered view, and the switch to another media folder.
class ResourceViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Corvane::Player::ResourceTreeModel* treeModel READ treeModel NOTIFY treeModelChangedEvent)
    Q_PROPERTY(Corvane::Player::TreeProxyModel* treeProxyModel READ treeProxyModel NOTIFY treeProxyModelChangedEvent)

public:
    explicit ResourceViewModel(QObject* parent = nullptr);
    ~ResourceViewModel() override;

    ResourceTreeModel* treeModel() { return &m_treeModel; }
    TreeProxyModel* treeProxyModel() { return &m_proxy; }

    // The folder given on the command line, as given.
    void initializeMediaFolder(QString folder);
    // The folder the user picked in the folder dialog.
    Q_INVOKABLE void changeMediaFolder(QUrl folderUrl);

signals:
    void treeModelChangedEvent(Corvane::Player::ResourceTreeModel* arg);
    void treeProxyModelChangedEvent(Corvane::Player::TreeProxyModel* arg);

private:
    ResourceTreeModel m_treeModel;
    TreeProxyModel m_proxy;
};

} // namespace Corvane::Player
