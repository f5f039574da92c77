// The window's actions without QML: each action asks its tab bar or the
// shared windows for exactly what its screen needs, in order.

#include "LayoutNavigationViewModel.h"
#include "LayoutTabListModel.h"
#include "WebpageAddViewModel.h"
#include "WindowActions.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using Corvane::Viewer::WindowActions;

namespace {

// Gives an argument the exact spelling the expected strings use, so a whole signal compares as one
// line of text.
QString Text(const QVariant& value)
{
    // A plain string also converts to a string list, so the exact type decides; otherwise "s-1"
    // would come out as "[s-1]".
    if (value.canConvert<QStringList>() && value.userType() == QMetaType::QStringList)
        return "[" + value.toStringList().join(',') + "]";
    // Only the length is written: two grid items become "list(2)", and a change in their contents
    // goes unnoticed here.
    if (value.userType() == QMetaType::QVariantList)
        return QStringLiteral("list(%1)").arg(value.toList().size());
    // Milliseconds since the epoch do not depend on the time zone or locale, and can be compared
    // with the plain numbers a test passes in.
    if (value.userType() == QMetaType::QDateTime)
        return QString::number(value.toDateTime().toMSecsSinceEpoch());
    return value.toString();
}

// Every signal of one object, written down in the order they come as
// "name(arguments)".
class SignalLog : public QObject
{
    Q_OBJECT
public:
    // Connects to what the source's own run-time class declares. Starting at methodOffset() leaves
    // out inherited signals such as destroyed().
    explicit SignalLog(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        const QMetaMethod any = metaObject()->method(metaObject()->indexOfSlot("any()"));
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            // The range also holds slots and invokable methods, which cannot be spied on.
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            // The "2" is the prefix the SIGNAL() macro puts before a signature, which this
            // QSignalSpy constructor expects. The spy has to be made before the connect below, as
            // receivers are called in the order they were connected.
            m_spies[i] = std::make_unique<QSignalSpy>(source, ("2" + signal.methodSignature()).constData());
            connect(source, signal, this, any);
        }
    }
    // Hands over the lines since the last call and starts afresh. m_seen stays as it is, because
    // the spies keep their old emissions too.
    QStringList take()
    {
        QStringList out = m_lines;
        m_lines.clear();
        return out;
    }

public slots:
    // One slot without parameters can be connected to a signal of any signature; the arguments it
    // cannot receive are read from that signal's spy.
    void any()
    {
        // This is the same method index the constructor used as the key of m_spies.
        const int index = senderSignalIndex();
        QSignalSpy& spy = *m_spies.at(index);
        // A signal's first emission creates its entry with 0. When setupMainView_GotoSetup comes
        // for the third time, seen is 2, so spy.at(2) supplies the 8 of
        // "setupMainView_GotoSetup(8)".
        int& seen = m_seen[index];
        QStringList args;
        // The spy is connected first, so it already holds this emission.
        for (const QVariant& value : spy.at(seen))
            args.append(Text(value));
        ++seen;
        m_lines.append(QString::fromLatin1(sender()->metaObject()->method(index).name()) + "(" + args.join(',') + ")");
    }

private:
    std::map<int, std::unique_ptr<QSignalSpy>> m_spies;
    // How many emissions of each signal are already written down, which is also the position of
    // the next one in its spy.
    std::map<int, int> m_seen;
    QStringList m_lines;
};

// The log comes after the actions it listens to, and the two view models before them, so members
// are destroyed in the reverse, workable order. The log is already connected while SetUp() runs.
class WindowActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        actions.setNavigation(&navigation);
        actions.setWebpageEditor(&editor);
    }
    LayoutNavigationViewModel navigation{nullptr};
    WebpageAddViewModel editor{nullptr};
    WindowActions actions;
    SignalLog log{&actions};
};

TEST_F(WindowActionsTest, EachActionAsksForWhatItsScreenNeeds)
{
    const qint64 from = 1700000000000;
    // One hour later, so the date filter is expected as "(1700000000000,1700003600000)".
    const qint64 to = from + 3600000;
    struct Case
    {
        // Used only to name the case in a failure message.
        const char* action;
        std::function<void(WindowActions&)> run;
        QStringList requests;
    };
    // All cases run on the same actions object, one after another. An empty list is an expectation
    // too: openSearch(7) must emit nothing.
    const std::vector<Case> cases = {
        {"openInNewWindow", [](WindowActions& a) { a.openInNewWindow({QVariant(1), QVariant(2)}); },
         {"newWindowWithGridItems(list(2))"}},
        {"openCameraSetup", [](WindowActions& a) { a.openCameraSetup({"d-1_2"}); },
         {"setupMainView_GotoSetup(0)", "setupMainView_SelectDeviceListChannel([d-1_2])"}},
        {"openDeviceSetup", [](WindowActions& a) { a.openDeviceSetup({"d-1"}); },
         {"setupMainView_GotoSetup(0)", "setupMainView_SelectDeviceList([d-1])"}},
        {"editWebpage", [](WindowActions& a) { a.editWebpage("w-1"); }, {"webPageAddView_Open(modifyWebpage)"}},
        {"addWebpage", [](WindowActions& a) { a.addWebpage(); }, {"webPageAddView_Open(newWebpage)"}},
        {"openEventSearch", [&](WindowActions& a) { a.openEventSearch({"d-1_2"}, from, to); },
         {"eventSearchView_SetSearchMenu(0)", "eventSearchView_SetVisible(true)", "eventSearchView_ResetFilter()",
          "eventSearchView_SetChannelFilter([d-1_2])",
          QStringLiteral("eventSearchView_SetDateFilter(%1,%2)").arg(from).arg(to), "eventSearchView_SearchByFilter()"}},
        // Without a channel or a range the search filters neither.
        {"openEventSearch", [](WindowActions& a) { a.openEventSearch({}, 0, 0); },
         {"eventSearchView_SetSearchMenu(0)", "eventSearchView_SetVisible(true)", "eventSearchView_ResetFilter()",
          "eventSearchView_SearchByFilter()"}},
        {"openEventLog", [](WindowActions& a) { a.openEventLog({"d-1_2"}); },
         {"setupMainView_SetEventLogChannelFilter([d-1_2])", "setupMainView_GotoSetup(8)",
          "setupMainView_SearchEventLog()"}},
        {"openSetup", [](WindowActions& a) { a.openSetup(); },
         {"setupMainView_SetSetupVisible(true)", "setupMainView_GotoHome()"}},
        {"openAddDevice", [](WindowActions& a) { a.openAddDevice(); }, {"setupMainView_SelectAddDevice()"}},
        {"openDdnsP2pRegister", [](WindowActions& a) { a.openDdnsP2pRegister(); }, {"openP2pView()"}},
        {"openSearch", [](WindowActions& a) { a.openSearch(WindowActions::TextSearchPage); },
         {"eventSearchPopupOpenShortcutClicked(3)"}},
        {"openSearch", [](WindowActions& a) { a.openSearch(7); }, {}},
        {"openDashboard", [](WindowActions& a) { a.openDashboard(); }, {"healthMonitoringView_SetVisible(true)"}},
        {"openMasking", [](WindowActions& a) { a.openMasking(); }, {"maskingView_Open()"}},
        {"openNewWindow", [](WindowActions& a) { a.openNewWindow(); }, {"newWindowRequested()"}},
        {"openLayoutsInNewWindow", [](WindowActions& a) { a.openLayoutsInNewWindow({"l-1"}); },
         {"newWindowWithLayouts([l-1])"}},
        {"openSequenceInNewWindow", [](WindowActions& a) { a.openSequenceInNewWindow("s-1", "Tour"); },
         {"newWindowWithSequence(s-1,Tour)"}},
        {"openMediaInNewWindow", [](WindowActions& a) { a.openMediaInNewWindow(4, "d-1", "2"); },
         {"newWindowWithMedia(4,d-1,2)"}},
        {"addSequence", [](WindowActions& a) { a.addSequence(); }, {"addNewSequence()"}},
        {"editSequence", [](WindowActions& a) { a.editSequence("Tour", "s-1"); }, {"editSequenceRequested(Tour,s-1)"}},
    };
    for (const Case& c : cases) {
        c.run(actions);
        // The whole list is compared, so a missing, additional or reordered signal fails the case,
        // and the remaining cases still run.
        EXPECT_EQ(log.take(), c.requests) << c.action;
    }
}

// A new tab is made in this window and shown, and the items go to it.
TEST_F(WindowActionsTest, OpenInNewTabMakesATabAndHandsItTheItems)
{
    QSignalSpy items(&navigation, &LayoutNavigationViewModel::gridItemsMediaOpen);
    // Counted beforehand, so the test does not depend on how many tabs a new navigation model
    // starts with.
    const int tabs = navigation.layoutTabModel()->rowCount();
    actions.openInNewTab({QVariant(1)});
    EXPECT_EQ(navigation.layoutTabModel()->rowCount(), tabs + 1);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.at(0).at(0).toList().size(), 1);
    // The tab bar does this work, so the actions object itself asks the shared windows for
    // nothing.
    EXPECT_TRUE(log.take().isEmpty());
}

// The web-page editor is prepared before it opens: for a new page emptied,
// for an existing one given its id.
TEST_F(WindowActionsTest, TheWebpageEditorIsPreparedBeforeItOpens)
{
    // Set before the handlers are connected, so "name=Old" never enters the order, and emptying
    // the name is a real change.
    editor.setWebpageName(QStringLiteral("Old"));
    // SignalLog hears only the actions object; this list gathers signals of two objects. Both
    // handlers run directly during the emission, so their entries stand in the order the signals
    // were sent.
    QStringList order;
    QObject::connect(&editor, &WebpageAddViewModel::webpageNameChanged, [&](const QString& name) {
        order.append("name=" + name);
    });
    QObject::connect(&actions, &WindowActions::webPageAddView_Open, [&](const QString& title) {
        order.append("open " + title);
    });
    actions.addWebpage();
    EXPECT_EQ(order, (QStringList{"name=", "open newWebpage"}));
}

} // namespace

#include "WindowActionsTest.moc"
