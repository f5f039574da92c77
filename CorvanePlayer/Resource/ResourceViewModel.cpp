#include "Resource/ResourceViewModel.h"

#include "Utility/FilePathConveter.h"

#include <QDebug>
#include <QDir>

namespace Corvane::Player {

ResourceViewModel::ResourceViewModel(QObject* parent)
    : QObject(parent)
{
    qDebug() << "ResourceViewModel()";
    connect(&m_treeModel, &ResourceTreeModel::invalidate, &m_proxy, &TreeProxyModel::invalidate);
    m_proxy.setSourceModel(&m_treeModel);
    m_proxy.doSort(Qt::AscendingOrder);
}

ResourceViewModel::~ResourceViewModel()
{
    qDebug() << "~ResourceViewModel()";
    // The proxy goes first (members die in reverse order); it must not
    // outlive its source either way.
    m_proxy.setSourceModel(nullptr);
}

void ResourceViewModel::initializeMediaFolder(QString folder)
{
    m_treeModel.initializeTree(folder);
}

void ResourceViewModel::changeMediaFolder(QUrl folderUrl)
{
    QString path = folderUrl.isLocalFile() ? FilePathConveter::instance()->getPathByUrl(folderUrl) : QString();
    m_treeModel.initializeTree(QDir::toNativeSeparators(path));
}

} // namespace Corvane::Player
