#include "ResourceViewModel.h"

#include <Log.h>

ResourceViewModel::ResourceViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_treeModel(new ResourceTreeModel(bridge))
    , m_treeProxyModel(new TreeProxyModel())
{
    // A tree that reorders itself makes its proxy filter and sort again.
    connect(m_treeModel, &ResourceTreeModel::invalidate, m_treeProxyModel, &QSortFilterProxyModel::invalidate);
    m_treeProxyModel->setSourceModel(m_treeModel);
    m_treeProxyModel->doSort(Qt::AscendingOrder);
    CLOG_DEBUG(Corvane::LogTag::None, "ResourceViewModel()");
}

ResourceViewModel::~ResourceViewModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~ResourceViewModel()");
    delete m_treeProxyModel;
    delete m_treeModel;
}

void ResourceViewModel::clear()
{
    CLOG_DEBUG(Corvane::LogTag::None, "ResourceViewModel::clear()");
    m_treeModel->clear();
}

void ResourceViewModel::initializeTree()
{
    m_treeModel->initializeTree();
}
