#include "SequenceAddViewModel.h"

#include <Interfaces/ICoreService.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <QCoreServiceReply.h>
#include <Records/Layout.h>
#include <Records/SequenceLayout.h>
#include <Requests/ServiceLayoutRequests.h>
#include <SequenceListItem.h>
#include <SequenceListModel.h>

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::string newSequenceUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

} // namespace

SequenceAddViewModel* SequenceAddViewModel::instance()
{
    static SequenceAddViewModel* const model = new SequenceAddViewModel(QCoreServiceManager::Instance());
    return model;
}

SequenceAddViewModel::SequenceAddViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_sequenceListModel(new SequenceListModel(this))
{
    qDebug() << "SequenceAddViewModel()";
    m_sequenceListModel->append(new SequenceListItem());
}

SequenceAddViewModel::~SequenceAddViewModel()
{
    qDebug() << "~SequenceAddViewModel()";
}

int SequenceAddViewModel::getLayoutCount() const
{
    return m_bridge && m_bridge->DB() ? int(m_bridge->DB()->GetLayouts().size()) : 0;
}

void SequenceAddViewModel::saveLayout()
{
    qDebug() << "SequenceAddViewModel::Request_SaveSequenceLayout() " << m_sequenceName;
    send(QString::fromStdString(newSequenceUuid()), false);
}

void SequenceAddViewModel::updateLayout(const QString& sequenceId)
{
    qDebug() << "SequenceAddViewModel::Request_UpdateSequenceLayout()";
    send(sequenceId, true);
}

void SequenceAddViewModel::send(const QString& sequenceId, bool update)
{
    if (!m_bridge || !m_bridge->DB())
        return;
    Corvane::Core::SequenceLayout sequence;
    sequence.sequenceID = sequenceId.toStdString();
    sequence.userName = m_bridge->DB()->GetLoginUser().loginID;
    sequence.name = m_sequenceName.toUtf8().toStdString();
    sequence.settingsManual = false;
    const QList<SequenceListItem*> rows = m_sequenceListModel->itemList();
    int order = 0;
    for (int row = 0; row + 1 < rows.size(); ++row) {
        const SequenceListItem* step = rows.at(row);
        if (update)
            qDebug() << "layoutIndex=" << step->selectedLayout() << "interval=" << step->interval();
        else
            qDebug() << step->selectedLayout() << step->interval();
        // A step whose layout is gone (or whose index names none) would be
        // stored on some other layout: it is left out instead.
        if (step->selectedLayout() < 0 || step->selectedLayout() >= m_layoutIdList.size()) {
            qDebug() << "SequenceAddViewModel: step" << row << "names no layout, left out";
            continue;
        }
        Corvane::Core::SequenceLayoutItem item;
        item.sequenceItemID = newSequenceUuid();
        item.layoutID = m_layoutIdList.at(step->selectedLayout()).toStdString();
        item.delayMs = step->interval(); // seconds, as stored files have it
        item.order = order++;
        sequence.items.push_back(item);
    }
    auto request = std::make_shared<Corvane::Core::SaveSequenceLayoutRequest>();
    request->sequenceLayout = sequence;
    const QString name = m_sequenceName;
    const char* const what = update ? "SequenceAddViewModel::Request_UpdateSequenceLayout - RequestToCoreService"
                                    : "SequenceAddViewModel::Request_SaveSequenceLayout - RequestToCoreService";
    m_bridge->RequestToCoreService(&Corvane::Core::ICoreService::SaveSequenceLayout, this, request,
                                   [this, name, sequenceId, update, what](const QCoreServiceReplyPtr& reply) {
                                       if (!reply || !reply->isSuccess()) {
                                           qDebug().noquote() << QString::fromLatin1(what) + " : add fail " + name;
                                           return;
                                       }
                                       qDebug().noquote() << QString::fromLatin1(what) + " : add success " + name;
                                       if (update)
                                           emit sequenceInfoChanged(m_sequenceName, sequenceId);
                                   });
}

void SequenceAddViewModel::reloadLayout()
{
    resetListModel();
    m_layoutList.clear();
    m_layoutIdList.clear();
    qDebug() << "SequenceAddViewModel::layoutList()";
    std::vector<std::pair<QString, QString>> layouts; // name, id
    if (m_bridge && m_bridge->DB())
        for (const auto& [id, layout] : m_bridge->DB()->GetLayouts())
            layouts.emplace_back(QString::fromUtf8(layout.name.c_str()), QString::fromStdString(id));
    // By name in code-unit order; layouts of one name by id, each keeping
    // its own id.
    std::sort(layouts.begin(), layouts.end());
    for (const auto& [name, id] : layouts) {
        m_layoutList.append(name);
        m_layoutIdList.append(id);
    }
    emit layoutListChanged(m_layoutList);
}

void SequenceAddViewModel::loadLayouts(const QString& sequenceName, const QString& sequenceId)
{
    qDebug() << "SequenceAddViewModel::loadLayouts()";
    reloadLayout();
    m_sequenceName = sequenceName;
    emit sequenceNameChanged(m_sequenceName);
    Corvane::Core::SequenceLayout sequence;
    if (m_bridge && m_bridge->DB())
        m_bridge->DB()->FindSequenceLayout(sequenceId.toStdString(), sequence);
    m_sequenceListModel->clear();
    for (const Corvane::Core::SequenceLayoutItem& step : sequence.items) {
        // -1 for a layout that is gone: the row shows no layout until the
        // user picks one, and is not saved as another layout meanwhile.
        const int index = m_layoutIdList.indexOf(QString::fromStdString(step.layoutID));
        m_sequenceListModel->append(new SequenceListItem(index, step.delayMs));
    }
    m_sequenceListModel->append(new SequenceListItem());
    for (const SequenceListItem* row : m_sequenceListModel->itemList())
        qDebug() << " seqItem->layoutIndex" << row->selectedLayout() << "seqItem->interval=" << row->interval();
}

void SequenceAddViewModel::addSequenceItem()
{
    m_sequenceListModel->append(new SequenceListItem());
}

void SequenceAddViewModel::removeSequenceItem(int row)
{
    m_sequenceListModel->removeAt(row);
}

void SequenceAddViewModel::swapSequenceItem(int firstIdx, int secondIdx)
{
    m_sequenceListModel->swapData(firstIdx, secondIdx);
}

void SequenceAddViewModel::resetListModel()
{
    m_sequenceListModel->clear();
    m_sequenceListModel->append(new SequenceListItem());
}
