#include "ResourceViewModel.h"

#include <BridgeTreeSignatureVerifier.h>
#include <Log.h>
#include <QCoreServiceManager.h>

ResourceViewModel::ResourceViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_treeModel(new ResourceTreeModel(bridge))
    , m_treeProxyModel(new TreeProxyModel())
{
    // A tree that reorders itself makes its proxy filter and sort again.
    connect(m_treeModel, &ResourceTreeModel::invalidate, m_treeProxyModel, &QSortFilterProxyModel::invalidate);
    m_treeProxyModel->setSourceModel(m_treeModel);
    m_treeProxyModel->doSort(Qt::AscendingOrder);
    if (bridge && bridge->Verifier()) {
        m_verifier = std::make_unique<BridgeTreeSignatureVerifier>(bridge->Verifier());
        m_treeModel->setSignatureVerifier(m_verifier.get());
    }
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
