// The sequence editor against the stand-in core: the record it sends, the
// sorted layout list with each name paired to its own layout, and steps
// whose layout is gone.

#include "FakeCoreService.h"
#include <SequenceAddViewModel.h>
#include <SequenceListItem.h>
#include <SequenceListModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <QCoreServiceDatabase.h>
#include <QCoreServiceManager.h>
#include <Requests/ServiceLayoutRequests.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Corvane::Core;

class SequenceEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_shared<BridgeTest::FakeCoreService>();
        m_bridge = std::make_unique<QCoreServiceManager>(m_core);
        m_bridge->DB()->SetLoginUserID("alice");
        auto full = std::make_shared<FullInfoEvent>();
        User user;
        user.userID = "u-1";
        user.loginID = "alice";
        full->users[user.userID] = user;
        // Two layouts named "b": the editor must keep them apart.
        for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
                 {"id-1", "b"}, {"id-2", "B"}, {"id-3", "a"}, {"id-4", "b"}}) {
            Layout layout;
            layout.layoutID = id;
            layout.userName = "alice";
            layout.name = name;
            full->layouts[id] = layout;
        }
        SequenceLayout tour;
        tour.sequenceID = "S1";
        tour.name = "Tour";
        for (const auto& [step, layout] : std::vector<std::pair<int, std::string>>{{0, "id-4"}, {1, "gone"}, {2, "id-3"}}) {
            SequenceLayoutItem item;
            item.sequenceItemID = "old-" + std::to_string(step);
            item.layoutID = layout;
            item.delayMs = 10 * (step + 1);
            item.order = step;
            tour.items.push_back(item);
        }
        full->sequenceLayouts["S1"] = tour;
        m_bridge->DB()->UpdateByEvent(full);
        m_editor = std::make_unique<SequenceAddViewModel>(m_bridge.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_editor->sequenceListModel(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override
    {
        m_tester.reset();
        m_editor.reset();
        m_bridge.reset();
        m_core.reset();
    }

    // The last saved record.
    SequenceLayout Sent()
    {
        m_core->Drain();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto saves = m_core->CallsOf("SaveSequenceLayout");
        if (saves.empty())
            return {};
        return std::dynamic_pointer_cast<SaveSequenceLayoutRequest>(saves.back().request)->sequenceLayout;
    }

    static std::vector<std::string> Steps(const SequenceLayout& sequence)
    {
        std::vector<std::string> out;
        for (const auto& item : sequence.items)
            out.push_back(item.layoutID + "/" + std::to_string(item.delayMs) + "/" + std::to_string(item.order));
        return out;
    }

    void SetRow(int row, int layout, int interval)
    {
        SequenceListModel* rows = m_editor->sequenceListModel();
        rows->setData(rows->index(row), layout, SequenceListModel::SelectedLayoutRole);
        rows->setData(rows->index(row), interval, SequenceListModel::IntervalRole);
    }

    std::shared_ptr<BridgeTest::FakeCoreService> m_core;
    std::unique_ptr<QCoreServiceManager> m_bridge;
    std::unique_ptr<SequenceAddViewModel> m_editor;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(SequenceEditorTest, ListsLayoutsByNameEachWithItsOwnId)
{
    QSignalSpy listed(m_editor.get(), &SequenceAddViewModel::layoutListChanged);
    m_editor->reloadLayout();
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(m_editor->layoutList(), (QStringList{"B", "a", "b", "b"}));
    EXPECT_EQ(m_editor->layoutIdList(), (QStringList{"id-2", "id-3", "id-1", "id-4"}));
    EXPECT_EQ(m_editor->getLayoutCount(), 4);
    EXPECT_EQ(m_editor->sequenceListModel()->dataCount(), 1);
}

TEST_F(SequenceEditorTest, NewSequenceSavesTheShownStepsInOrder)
{
    m_editor->reloadLayout();
    QSignalSpy named(m_editor.get(), &SequenceAddViewModel::sequenceNameChanged);
    m_editor->setSequenceName(QStringLiteral(" Night "));
    EXPECT_EQ(named.size(), 0);

    m_editor->saveLayout();
    SequenceLayout sent = Sent();
    EXPECT_TRUE(sent.items.empty());
    EXPECT_EQ(sent.sequenceID.size(), 36u);
    EXPECT_EQ(sent.name, " Night ");
    EXPECT_EQ(sent.userName, "alice");

    for (int i = 0; i < 3; ++i)
        m_editor->addSequenceItem();
    SetRow(0, 3, 30);
    SetRow(1, 0, 5);
    SetRow(2, 2, 60);
    m_editor->swapSequenceItem(0, 1);
    m_editor->saveLayout();
    sent = Sent();
    EXPECT_EQ(Steps(sent), (std::vector<std::string>{"id-2/5/0", "id-4/30/1", "id-1/60/2"}));
    EXPECT_FALSE(sent.settingsManual);
}

TEST_F(SequenceEditorTest, EditKeepsEachStepOnItsOwnLayoutAndLeavesGoneOnesOut)
{
    QSignalSpy named(m_editor.get(), &SequenceAddViewModel::sequenceNameChanged);
    m_editor->loadLayouts(QStringLiteral("Tour"), QStringLiteral("S1"));
    EXPECT_EQ(named.size(), 1);
    ASSERT_EQ(m_editor->sequenceListModel()->dataCount(), 4);
    const QList<SequenceListItem*> rows = m_editor->sequenceListModel()->itemList();
    EXPECT_EQ(rows.at(0)->selectedLayout(), 3); // the second "b", not the first
    EXPECT_EQ(rows.at(1)->selectedLayout(), -1);

    QSignalSpy renamed(m_editor.get(), &SequenceAddViewModel::sequenceInfoChanged);
    m_editor->updateLayout(QStringLiteral("S1"));
    const SequenceLayout sent = Sent();
    EXPECT_EQ(sent.sequenceID, "S1");
    EXPECT_EQ(Steps(sent), (std::vector<std::string>{"id-4/10/0", "id-3/30/1"}));
    for (const auto& item : sent.items)
        EXPECT_EQ(item.sequenceItemID.rfind("old-", 0), std::string::npos);
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("S1"));

    // Opened again for a new sequence: the add row alone.
    m_editor->reloadLayout();
    EXPECT_EQ(m_editor->sequenceListModel()->dataCount(), 1);
}

} // namespace
