// The notifications page's model against this computer's settings file:
// the defaults, a hidden type saved and read back, the switches forced on
// when nothing is hidden, and the two tabs' lists.

#include "EventSetupFixture.h"

#include <EventNotificationsViewModel.h>

#include <Events/CoreFullInfoEvent.h>
#include <Events/CoreServiceEvents.h>
#include <QCoreServiceEvent.h>

#include <QFile>
#include <QSignalSpy>

namespace EventSetupTest {
namespace {

using Corvane::Viewer::EventNotificationsViewModel;

// Adds a look at the raw settings file, so a test can check what was really written and not just
// what the settings object returns.
class EventNotificationsViewModelTest : public EventSetupFixture
{
protected:
    // The settings file as text: what an operator sees in it.
    QString FileText() const
    {
        QFile file(QCoreServiceManager::SettingsFilePath());
        // A file that cannot be opened gives an empty text, so the checks for its contents fail
        // with a message.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(EventNotificationsViewModelTest, EverythingShownByDefault)
{
    EventNotificationsViewModel model(m_bridge.get());
    for (const QString& type : {QStringLiteral("event"), QStringLiteral("system")})
        for (const QString& name : model.getEventsList(type))
            EXPECT_TRUE(model.isCheckedEvent(name)) << name.toStdString();
    EXPECT_TRUE(model.isCheckedShowAll(QStringLiteral("event")));
    EXPECT_TRUE(model.isCheckedShowAll(QStringLiteral("system")));
    // A tab name that the model does not list reads as showing all.
    EXPECT_TRUE(model.isCheckedShowAll(QStringLiteral("other")));
}

// Follows one hidden type through the settings object, the file, the delivery of pop-ups and a
// second model, and then shows it again.
TEST_F(EventNotificationsViewModelTest, HiddenTypesAreSavedAndReadBack)
{
    {
        // The model lives in a block of its own, so everything read afterwards comes from the
        // settings and not from its memory.
        EventNotificationsViewModel model(m_bridge.get());
        EXPECT_FALSE(model.setEventNotification(QStringLiteral("MotionDetection"), false));
        model.saveSettings(false, true);
    }
    EXPECT_EQ(m_bridge->Settings()->eventNotifications(), QStringList{"MotionDetection"});
    EXPECT_FALSE(m_bridge->Settings()->eventNotificationShowAll());
    EXPECT_TRUE(m_bridge->Settings()->systemNotificationShowAll());
    // Makes sure the file lies under the test's own home directory, so the save did not touch the
    // settings of whoever runs the test.
    EXPECT_TRUE(QCoreServiceManager::SettingsFilePath().startsWith(m_home.path()));
    const QString text = FileText();
    EXPECT_TRUE(text.contains("[Event]")) << text.toStdString();
    EXPECT_TRUE(text.contains("MotionDetection")) << text.toStdString();
    EXPECT_TRUE(text.contains("EventNotificationShowAll=false")) << text.toStdString();

    // The bridge now keeps motion pop-ups from the screens, and only those.
    QSignalSpy delivered(m_bridge.get(), &QCoreServiceManager::coreServiceEventTriggered);
    for (const char* type : {"MotionDetection", "Tampering"}) {
        auto popup = std::make_shared<ShowEventPanelEvent>();
        popup->eventLog.type = type;
        Deliver(popup);
    }
    // Two pop-ups were delivered to the bridge and one may come out; the next lines check that it
    // is the one not hidden.
    ASSERT_EQ(delivered.count(), 1);
    const auto passed = delivered.at(0).at(0).value<QCoreServiceEventPtr>();
    // The static cast relies on the loop above, which delivers nothing but this event type.
    EXPECT_EQ(static_cast<const ShowEventPanelEvent*>(passed->eventData.get())->eventLog.type, "Tampering");

    EventNotificationsViewModel again(m_bridge.get());
    EXPECT_FALSE(again.isCheckedEvent(QStringLiteral("MotionDetection")));
    EXPECT_TRUE(again.isCheckedEvent(QStringLiteral("Tampering")));
    EXPECT_FALSE(again.isCheckedShowAll(QStringLiteral("event")));

    // Shown again with both switches off: nothing hidden, so both read on.
    again.setEventNotification(QStringLiteral("MotionDetection"), true);
    again.saveSettings(false, false);
    // An empty list is read back as a list with one empty string, so code that reads this setting
    // must not take its size as the number of hidden types.
    EXPECT_EQ(m_bridge->Settings()->eventNotifications(), QStringList{QString()});
    EXPECT_TRUE(m_bridge->Settings()->eventNotificationShowAll());
    EXPECT_TRUE(m_bridge->Settings()->systemNotificationShowAll());
}

// The camera reports two dynamic event names, which must appear in the event tab beside the fixed
// ones.
TEST_F(EventNotificationsViewModelTest, EachTabListsItsOwnTypes)
{
    auto event = std::make_shared<FullInfoEvent>();
    Core::Device camera;
    camera.deviceID = "cam";
    camera.capability.dynamicEventNames = {"ObjectDetection", "ShockDetection"};
    event->devices["cam"] = camera;
    Seed(event);
    EventNotificationsViewModel model(m_bridge.get());
    const QStringList events = model.getEventsList(QStringLiteral("event"));
    const QStringList system = model.getEventsList(QStringLiteral("system"));
    EXPECT_FALSE(events.contains("AlarmInput"));
    EXPECT_TRUE(system.contains("AlarmInput"));
    for (const char* name : {"ObjectDetection", "ObjectDetection.Person", "ObjectDetection.Vehicle", "ShockDetection"})
        EXPECT_TRUE(events.contains(QString::fromLatin1(name))) << name;
    // "ObjectDetection" brings dotted sub-types along, so two reported names add more than two
    // entries.
    EXPECT_EQ(events.size(), 11 + 5);
    EXPECT_EQ(system.size(), 9);
    // The tab name "all" returns the database's list in its own order.
    EXPECT_EQ(model.getEventsList(QStringLiteral("all")), m_bridge->DB()->GetEventTypeNames());
}

} // namespace
} // namespace EventSetupTest
