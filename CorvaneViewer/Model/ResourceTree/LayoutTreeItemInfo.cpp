/*
 * Puts off making a layout's view model until model() is called, then forwards edits and saves to
 * it. While there is no view model, setLayout parks the record in m_pendingLayout; afterwards it
 * loads records straight into the view model. Edits and saves go through model(), so the first of
 * them starts from the parked record and not from an empty layout.
 */
#include "LayoutTreeItemInfo.h"

#include "TreeLog.h"

#include <Records/Layout.h>

#include <QUrl>

#include <memory>
#include <utility>

LayoutTreeItemInfo::LayoutTreeItemInfo(QObject* parent)
    : BaseTreeItemInfo(parent)
{
}

LayoutTreeItemInfo::~LayoutTreeItemInfo() = default;

Corvane::Media::MediaLayoutViewModel& LayoutTreeItemInfo::model()
{
    if (!m_layoutViewModel) {
        m_layoutViewModel = std::make_unique<Corvane::Media::MediaLayoutViewModel>(nullptr, true);
        // Connected before the load, so that a save status change caused by loading is forwarded
        // too.
        connect(m_layoutViewModel.get(), &Corvane::Media::MediaLayoutViewModel::saveStatusChanged, this,
                &LayoutTreeItemInfo::saveStatusChanged);
        if (m_pendingLayout) {
            // Moving the record out empties m_pendingLayout, while the local keeps it alive
            // through the load.
            const std::shared_ptr<const Corvane::Core::Layout> layout = std::move(m_pendingLayout);
            m_layoutViewModel->loadFromCoreService(*layout);
        }
    }
    return *m_layoutViewModel;
}

void LayoutTreeItemInfo::saveLayout()
{
    qDebug() << "TreeItemInfo::saveLayout()";
    model().saveToCoreService();
}

void LayoutTreeItemInfo::addCameraItem(const QString& deviceId, const QString& channelId)
{
    model().addCameraItem(deviceId, channelId);
}

void LayoutTreeItemInfo::addWebpageItem(const QString& webPageId)
{
    model().addWebpageItem(webPageId);
}

void LayoutTreeItemInfo::addLocalfile(const QString& fileUrl)
{
    qDebug().noquote() << "LayoutTreeItemInfo::addLocalfile() " + fileUrl;
    const QUrl url(fileUrl);
    Corvane::Media::MediaLayoutViewModel& layout = model();
    if (!layout.isAcceptableUrl(url)) {
        qDebug().noquote() << "LayoutTreeItemInfo::addLocalfile() isAcceptableUrl == false " + fileUrl;
        return;
    }
    if (layout.isVideoFile(url))
        layout.addLocalVideoItem(fileUrl);
    else
        layout.addLocalImageItem(fileUrl);
}

void LayoutTreeItemInfo::removeItem(const QString& itemId)
{
    model().removeItem(itemId, true);
}

// Parks a copy, as the caller's record need not outlive the call.
void LayoutTreeItemInfo::setLayout(const Corvane::Core::Layout& layout)
{
    if (m_layoutViewModel)
        m_layoutViewModel->loadFromCoreService(layout);
    else
        m_pendingLayout = std::make_shared<const Corvane::Core::Layout>(layout);
}

void LayoutTreeItemInfo::setLayout(std::shared_ptr<const Corvane::Core::Layout> layout)
{
    // A null record leaves the current layout as it is.
    if (!layout)
        return;
    if (m_layoutViewModel)
        m_layoutViewModel->loadFromCoreService(*layout);
    else
        m_pendingLayout = std::move(layout);
}
