#include "LayoutNavigationViewModel.h"

#include "LayoutTabListModel.h"
#include "LayoutTabModel.h"

#include <Events/CoreLayoutEvents.h>
#include <Log.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>

#include <QUuid>

namespace {

QString NewTabUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

LayoutNavigationViewModel::LayoutNavigationViewModel(QCoreServiceManager* bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge)
    , m_tabs(new LayoutTabListModel(this))
    , m_layoutViewModel(new Corvane::Media::MediaLayoutViewModel(nullptr, true))
{
    if (m_bridge)
        connect(m_bridge, &QCoreServiceManager::coreServiceEventTriggered, this,
                &LayoutNavigationViewModel::coreServiceEventTriggered);
    connect(this, &LayoutNavigationViewModel::layoutOpen, this, &LayoutNavigationViewModel::selectOrAddTab);
}

LayoutNavigationViewModel::~LayoutNavigationViewModel()
{
    delete m_layoutViewModel;
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::~LayoutTabBehaviors()");
}

void LayoutNavigationViewModel::makeNewTab()
{
    auto* tab = new LayoutTabModel();
    tab->setText(QStringLiteral("Layout"));
    tab->setUuid(NewTabUuid());
    m_tabs->append(tab);
    showNewLayout(tab->uuid());
}

void LayoutNavigationViewModel::showNewLayout(const QString& uuid)
{
    Corvane::Core::Layout fresh;
    fresh.layoutID = uuid.toStdString();
    m_layoutViewModel->loadFromCoreService(fresh);
    emit layoutViewModelChanged();
}

void LayoutNavigationViewModel::selectOrAddTab(const QString& layoutId, const QString& layoutName)
{
    if (!m_tabs->contains(layoutId))
        addTab(LayoutTabModel::LayoutItemType, layoutName, layoutId);
}

void LayoutNavigationViewModel::addTab(int type, QString name, QString uuid)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::addTab() {} {} {}", type, name.toStdString(),
               uuid.toStdString());
    auto* tab = new LayoutTabModel();
    tab->setItemType(type);
    tab->setText(name);
    tab->setUuid(uuid);
    m_tabs->append(tab);
    if (m_bridge && m_bridge->DB())
        m_bridge->DB()->AddLayoutOpenCount(uuid);
}

void LayoutNavigationViewModel::saveTab(QString name)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::saveTab() {}", name.toStdString());
}

void LayoutNavigationViewModel::closeTab(QString layoutId)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::closeTab() {}", layoutId.toStdString());
    m_tabs->closeTab(layoutId);
    if (m_tabs->count() == 0)
        makeNewTab();
}

void LayoutNavigationViewModel::retargetTab(QString previousId, QString layoutId, QString name)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::retargetTab() {} -> {}", previousId.toStdString(),
               layoutId.toStdString());
    for (int row = 0; row < m_tabs->rowCount(); ++row) {
        LayoutTabModel* tab = m_tabs->at(row);
        if (!tab || tab->uuid() != previousId)
            continue;
        tab->setUuid(layoutId);
        tab->setText(name);
        if (m_bridge && m_bridge->DB())
            m_bridge->DB()->AddLayoutOpenCount(layoutId);
        return;
    }
}

void LayoutNavigationViewModel::closeAll()
{
    m_tabs->closeAll();
}

QList<QString> LayoutNavigationViewModel::closeAllButThis(QString layoutId)
{
    CLOG_DEBUG(Corvane::LogTag::None, "LayoutNavigationViewModel::closeAllButThis() {}", layoutId.toStdString());
    return m_tabs->closeAllButThis(layoutId);
}

QVariantList LayoutNavigationViewModel::getLayoutListOfSequence(QString sequenceId)
{
    QVariantList list;
    Corvane::Core::SequenceLayout sequence;
    if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindSequenceLayout(sequenceId.toStdString(), sequence))
        return list;
    for (const auto& item : sequence.items) {
        list.append(QVariantMap{{QStringLiteral("layoutId"), QString::fromStdString(item.layoutID)},
                                {QStringLiteral("delayMs"), item.delayMs},
                                {QStringLiteral("order"), item.order}});
    }
    return list;
}

void LayoutNavigationViewModel::loadFromCoreService(QString layoutId)
{
    Corvane::Core::Layout layout;
    if (!m_bridge || !m_bridge->DB() || !m_bridge->DB()->FindLayout(layoutId.toStdString(), layout))
        layout = Corvane::Core::Layout();
    m_layoutViewModel->loadFromCoreService(layout);
}

QStringList LayoutNavigationViewModel::getLayoutTabList() const
{
    QStringList stored;
    if (!m_bridge || !m_bridge->DB())
        return stored;
    for (const QString& uuid : m_tabs->uuids()) {
        Corvane::Core::Layout layout;
        if (m_bridge->DB()->FindLayout(uuid.toStdString(), layout))
            stored.append(uuid);
    }
    return stored;
}

void LayoutNavigationViewModel::closeEveryTab(const QString& id)
{
    // A removed layout may be open in several tabs of this window; none of
    // them may keep showing it.
    while (m_tabs->contains(id))
        closeTab(id);
}

void LayoutNavigationViewModel::coreServiceEventTriggered(QCoreServiceEventPtr event)
{
    if (!event || !event->eventData)
        return;
    switch (event->eventData->EventTypeId()) {
    case 10006:
        if (const auto saved = std::dynamic_pointer_cast<Corvane::Core::SaveLayoutEvent>(event->eventData))
            emit layoutNameChanged(QString::fromStdString(saved->layout.layoutID),
                                   QString::fromUtf8(saved->layout.name.c_str()));
        break;
    case 10007:
        if (const auto removed = std::dynamic_pointer_cast<Corvane::Core::RemoveLayoutsEvent>(event->eventData)) {
            for (const std::string& id : removed->layoutIDs)
                closeEveryTab(QString::fromStdString(id));
        }
        break;
    case 10008:
        if (const auto saved = std::dynamic_pointer_cast<Corvane::Core::SaveSequenceLayoutEvent>(event->eventData))
            emit sequenceSaved(QString::fromStdString(saved->sequenceLayout.sequenceID),
                               QString::fromUtf8(saved->sequenceLayout.name.c_str()));
        break;
    case 10009:
        if (const auto removed
            = std::dynamic_pointer_cast<Corvane::Core::RemoveSequenceLayoutsEvent>(event->eventData)) {
            for (const std::string& id : removed->sequenceLayoutIDs)
                closeEveryTab(QString::fromStdString(id));
        }
        break;
    default:
        break;
    }
}
