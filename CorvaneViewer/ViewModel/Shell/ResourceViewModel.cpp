#include "ResourceViewModel.h"

#include <BridgeTreeSignatureVerifier.h>
#include <Log.h>
#include <QCoreServiceManager.h>

#include <QSortFilterProxyModel>

ResourceViewModel::ResourceViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_treeModel(new ResourceTreeModel(bridge))
    , m_treeProxyModel(new TreeProxyModel())
    , m_layoutTreeModel(new LayoutTreeModel(bridge))
    , m_layoutTreeProxyModel(new TreeProxyModel())
    , m_groupListModel(new ContextMenuGroupListModel(bridge))
    , m_groupListSortModel(new ContextMenuGroupListSortModel())
{
    // A tree that reorders itself makes its proxy filter and sort again.
    connect(m_treeModel, &ResourceTreeModel::invalidate, m_treeProxyModel, &QSortFilterProxyModel::invalidate);
    m_treeProxyModel->setSourceModel(m_treeModel);
    m_treeProxyModel->doSort(Qt::AscendingOrder);
    if (bridge && bridge->Verifier()) {
        m_verifier = std::make_unique<BridgeTreeSignatureVerifier>(bridge->Verifier());
        m_treeModel->setSignatureVerifier(m_verifier.get());
    }
    connect(m_layoutTreeModel, &LayoutTreeModel::invalidate, m_layoutTreeProxyModel,
            &QSortFilterProxyModel::invalidate);
    m_layoutTreeProxyModel->setSourceModel(m_layoutTreeModel);
    m_layoutTreeProxyModel->doSort(Qt::AscendingOrder);
    m_groupListSortModel->setSourceModel(m_groupListModel);
    m_groupListSortModel->doSort(Qt::AscendingOrder);
    CLOG_DEBUG(Corvane::LogTag::None, "ResourceViewModel()");
}

ResourceViewModel::~ResourceViewModel()
{
    CLOG_DEBUG(Corvane::LogTag::None, "~ResourceViewModel()");
    delete m_groupListSortModel;
    delete m_groupListModel;
    delete m_layoutTreeProxyModel;
    delete m_layoutTreeModel;
    delete m_treeProxyModel;
    delete m_treeModel;
}

void ResourceViewModel::clear()
{
    CLOG_DEBUG(Corvane::LogTag::None, "ResourceViewModel::clear()");
    m_treeModel->clear();
    m_layoutTreeModel->clear();
    m_groupListModel->clear();
}

void ResourceViewModel::initializeTree()
{
    m_treeModel->initializeTree();
    m_layoutTreeModel->initializeTree();
    m_groupListModel->clear();
    m_groupListModel->initializeTree();
}
