// The tab bar's model against the real core: layouts and a sequence stored
// through the bridge, renamed and removed through it, the tabs following.

#include "ShellCoreRig.h"

#include <LayoutNavigationViewModel.h>
#include <LayoutTabListModel.h>
#include <LayoutTabModel.h>

#include <Crypto/PasswordDigest.h>
#include <QCoreServiceDatabase.h>

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace Corvane::Core;
using ShellTest::ShellCoreRig;
using ShellTest::WaitFor;

// The same id goes into SetupService and into the digest, and Login sends that very digest string,
// so the login matches what setup stored.
constexpr const char* kAdminId = "0b6f1c2e-5d4a-4e3b-9c8d-7a6f5e4d3c2b";
// Handed to addTab as a plain number. A tab of this type stays out of getLayoutTabList and does
// not raise layoutOpenCount.
constexpr int kSequenceType = 8;

// Brings a core to a known state before the test body runs: service set up, admin logged in, two
// layouts and one sequence stored. Ask turns the bridge's callback interface into a plain call,
// and SaveLayout builds on it. The order matters, since login needs the digest that setup stored
// and the sequence refers to the layouts by id.
class LayoutTabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto setup = std::make_shared<SetupServiceRequest>();
        setup->userID = kAdminId;
        setup->password = Corvane::PasswordDigest(kAdminId, "Tq7!mercury");
        ASSERT_TRUE(Ask(&ICoreService::SetupService, setup)->isSuccess());
        QCoreServiceReplyPtr login;
        // The reply arrives through the callback, so the captured local stays null until then and
        // the wait below polls it.
        rig.bridge->Login(QStringLiteral("admin"), QString::fromStdString(setup->password), true, &receiver,
                          [&](const QCoreServiceReplyPtr& reply) { login = reply; });
        ASSERT_TRUE(WaitFor([&] { return !login.isNull(); }));
        ASSERT_TRUE(login->isSuccess());
        SaveLayout("layout-1", "Lobby");
        SaveLayout("layout-2", "Gate");
        auto sequence = std::make_shared<SaveSequenceLayoutRequest>();
        sequence->sequenceLayout.sequenceID = "sequence-1";
        sequence->sequenceLayout.userName = kAdminId;
        sequence->sequenceLayout.name = "Tour";
        // layout-2 comes twice, so a reader that merged equal layouts or sorted them by id would
        // be caught. The item ids step-0 to step-2 still tell the steps apart.
        const char* const steps[] = {"layout-2", "layout-1", "layout-2"};
        for (int i = 0; i < 3; ++i) {
            SequenceLayoutItem item;
            item.sequenceItemID = "step-" + std::to_string(i);
            item.layoutID = steps[i];
            item.delayMs = 10;
            item.order = i;
            sequence->sequenceLayout.items.push_back(item);
        }
        ASSERT_TRUE(Ask(&ICoreService::SaveSequenceLayout, sequence)->isSuccess());
        // A successful reply is not taken as proof that the bridge's DB() already shows the
        // sequence. The test reads through DB(), so setup ends once the lookup finds it.
        ASSERT_TRUE(WaitFor([&] {
            SequenceLayout found;
            return rig.bridge->DB()->FindSequenceLayout("sequence-1", found);
        }));
    }

    // Also serves as rename: saving a known id again stores the new name. That is why the wait
    // compares the name too. When "layout-1" goes from "Lobby" to "Lobby east", the id alone would
    // be found at once with the old name.
    void SaveLayout(const std::string& id, const std::string& name)
    {
        auto request = std::make_shared<SaveLayoutRequest>();
        request->layout.layoutID = id;
        request->layout.userName = "admin";
        request->layout.name = name;
        ASSERT_TRUE(Ask(&ICoreService::SaveLayout, request)->isSuccess());
        ASSERT_TRUE(WaitFor([&] {
            Layout found;
            return rig.bridge->DB()->FindLayout(id, found) && found.name == name;
        }));
    }

    // Sends one request and waits until its reply is in, so callers can check the result on the
    // next line. Request and Given are deduced separately, which lets the pointer passed in differ
    // in type from the one the operation takes. The result stays null if the wait ends without a
    // reply.
    template <class Service, class Request, class Given>
    QCoreServiceReplyPtr Ask(void (Service::*operation)(const std::shared_ptr<Request>&, const Corvane::ResponseHandler&),
                             const std::shared_ptr<Given>& request)
    {
        QCoreServiceReplyPtr got;
        rig.bridge->RequestToCoreService(operation, &receiver, request,
                                         [&](const QCoreServiceReplyPtr& reply) { got = reply; });
        WaitFor([&] { return !got.isNull(); });
        return got;
    }

    static QStringList Texts(const LayoutTabListModel& tabs)
    {
        QStringList texts;
        for (int row = 0; row < tabs.count(); ++row)
            texts.append(tabs.at(row)->text());
        return texts;
    }

    ShellCoreRig rig;
    QObject receiver;
};

TEST_F(LayoutTabs, OpenRenameRemoveAndSequenceTabs)
{
    LayoutNavigationViewModel navigation(rig.bridge.get());
    LayoutTabListModel& tabs = *navigation.layoutTabModel();
    // Checks the model's signals and indexes on each change made below. In Fatal mode an
    // inconsistency ends the program at the faulty change instead of at a later expectation.
    QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // A new tab, and closing the only tab leaves a fresh "Layout" tab.
    navigation.makeNewTab();
    ASSERT_EQ(tabs.count(), 1);
    const QString first = tabs.at(0)->uuid();
    // 36 characters are the 32 lower-case hex digits and four dashes of a UUID written without
    // braces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(first).hasMatch());
    EXPECT_EQ(tabs.at(0)->itemType(), LayoutTabModel::LayoutItemType);
    navigation.closeTab(first);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.at(0)->text(), QStringLiteral("Layout"));
    EXPECT_NE(tabs.at(0)->uuid(), first);
    // Kept to the end of the test, where this tab is expected among those that closeAllButThis
    // closes.
    const QString fresh = tabs.at(0)->uuid();
    EXPECT_TRUE(navigation.closeAllButThis(fresh).isEmpty());

    // A stored layout open in three tabs, the other layout and the sequence.
    const int opensBefore = rig.bridge->DB()->GetStatisticsInfo().layoutOpenCount;
    // addTab does not look for a tab with the same id: three calls give three tabs, and each one
    // counts as an opening. With "Gate" that makes the 4 expected below.
    for (int i = 0; i < 3; ++i)
        navigation.addTab(LayoutTabModel::LayoutItemType, QStringLiteral("Lobby"), QStringLiteral("layout-1"));
    navigation.addTab(LayoutTabModel::LayoutItemType, QStringLiteral("Gate"), QStringLiteral("layout-2"));
    navigation.addTab(kSequenceType, QStringLiteral("Tour"), QStringLiteral("sequence-1"));
    // Only stored layouts count as openings.
    EXPECT_EQ(rig.bridge->DB()->GetStatisticsInfo().layoutOpenCount, opensBefore + 4);
    EXPECT_EQ(navigation.getLayoutTabList(),
              (QStringList{"layout-1", "layout-1", "layout-1", "layout-2"})); // new and sequence tabs left out

    // Each step comes back as a map with its layout id, delay and order, in the stored order. An
    // unknown sequence gives an empty list.
    const QVariantList steps = navigation.getLayoutListOfSequence(QStringLiteral("sequence-1"));
    ASSERT_EQ(steps.size(), 3);
    const char* const order[] = {"layout-2", "layout-1", "layout-2"};
    for (int i = 0; i < 3; ++i) {
        const QVariantMap step = steps.at(i).toMap();
        EXPECT_EQ(step.value("layoutId").toString(), QString::fromLatin1(order[i]));
        EXPECT_EQ(step.value("delayMs").toInt(), 10);
        EXPECT_EQ(step.value("order").toInt(), i);
    }
    EXPECT_TRUE(navigation.getLayoutListOfSequence(QStringLiteral("no-such")).isEmpty());

    // One layout view model, reused for every load.
    Corvane::Media::MediaLayoutViewModel* loaded = navigation.layoutViewModel();
    // The view model exists before the first load, so a pointer taken here can be compared after
    // later loads.
    ASSERT_TRUE(loaded);
    navigation.loadFromCoreService(QStringLiteral("layout-2"));
    EXPECT_EQ(loaded->name(), QStringLiteral("Gate"));
    EXPECT_EQ(loaded->layoutId(), QStringLiteral("layout-2"));
    // A failed load clears the model: "Gate" must not remain as the name of a layout that was not
    // found.
    navigation.loadFromCoreService(QStringLiteral("no-such"));
    EXPECT_EQ(navigation.layoutViewModel(), loaded);
    EXPECT_TRUE(loaded->name().isEmpty());

    // Renamed elsewhere: the bar is told the new name.
    QSignalSpy renamed(&navigation, &LayoutNavigationViewModel::layoutNameChanged);
    SaveLayout("layout-1", "Lobby east");
    ASSERT_TRUE(WaitFor([&] { return renamed.count() >= 1; }));
    EXPECT_EQ(renamed.last().at(0).toString(), QStringLiteral("layout-1"));
    EXPECT_EQ(renamed.last().at(1).toString(), QStringLiteral("Lobby east"));

    // Removed elsewhere: every tab that shows it closes.
    auto removeLayout = std::make_shared<RemoveLayoutsRequest>();
    removeLayout->ids = {"layout-1"};
    ASSERT_TRUE(Ask(&ICoreService::RemoveLayouts, removeLayout)->isSuccess());
    // Six tabs were open: the fresh one, three of layout-1, one of layout-2 and the sequence.
    // Losing the three leaves 3.
    ASSERT_TRUE(WaitFor([&] { return tabs.count() == 3; }));
    EXPECT_EQ(Texts(tabs), (QStringList{"Layout", "Gate", "Tour"}));

    // The sequence stored again (edited or renamed): its tab is told once
    // the cache holds the new steps.
    QSignalSpy sequenceSaved(&navigation, &LayoutNavigationViewModel::sequenceSaved);
    auto resave = std::make_shared<SaveSequenceLayoutRequest>();
    // Starts from the stored sequence so that its id and user stay the same. Dropping the last
    // step leaves 2 of 3, which shows that the steps are replaced and not just the name.
    ASSERT_TRUE(rig.bridge->DB()->FindSequenceLayout("sequence-1", resave->sequenceLayout));
    resave->sequenceLayout.name = "Night tour";
    resave->sequenceLayout.items.pop_back();
    const int kept = static_cast<int>(resave->sequenceLayout.items.size());
    ASSERT_TRUE(Ask(&ICoreService::SaveSequenceLayout, resave)->isSuccess());
    ASSERT_TRUE(WaitFor([&] { return sequenceSaved.count() >= 1; }));
    EXPECT_EQ(sequenceSaved.last().at(0).toString(), QStringLiteral("sequence-1"));
    EXPECT_EQ(sequenceSaved.last().at(1).toString(), QStringLiteral("Night tour"));
    EXPECT_EQ(navigation.getLayoutListOfSequence(QStringLiteral("sequence-1")).size(), kept);

    auto removeSequence = std::make_shared<RemoveSequenceLayoutsRequest>();
    removeSequence->ids = {"sequence-1"};
    ASSERT_TRUE(Ask(&ICoreService::RemoveSequenceLayouts, removeSequence)->isSuccess());
    ASSERT_TRUE(WaitFor([&] { return tabs.count() == 2; }));
    EXPECT_EQ(Texts(tabs), (QStringList{"Layout", "Gate"}));

    // "Close other tabs" returns what it closed, the last tab's first.
    navigation.addTab(LayoutTabModel::LayoutItemType, QStringLiteral("Gate"), QStringLiteral("layout-2"));
    navigation.makeNewTab();
    const QString last = tabs.at(3)->uuid();
    EXPECT_EQ(navigation.closeAllButThis(QStringLiteral("layout-2")), (QList<QString>{last, fresh}));
    EXPECT_EQ(Texts(tabs), (QStringList{"Gate", "Gate"}));
    // Unlike closing the sole tab with closeTab, closeAll puts no fresh tab in its place.
    navigation.closeAll();
    EXPECT_EQ(tabs.count(), 0);
}

} // namespace
