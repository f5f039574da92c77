// The one-device registration pop-ups of the popup host, offscreen: the
// host's openP2pView opens the P2P pop-up (the partner DDNS pop-up in the
// partner edition), which refuses what the checks refuse with their
// messages, sends what was typed to the shared registration model and
// closes; the host then tells a failure in words and the relay mode in its
// English text (never the catalogue key). Screenshots of both pop-ups and
// the message go to the screenshot folder.

#include "WindowTestSupport.h"

#include "CorvaneStyleRegistration.h"
#include "Locale/LanguageManager.h"
#include "ManualDiscoveryViewModel.h"
#include "PopupParentWindow.h"
#include "Utility/VersionManager.h"
#include "WindowObjectRegistry.h"

#include <QuickScreens.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <string>

using namespace Corvane::Viewer;
using namespace WindowTest;

namespace {

QQuickWindow* shownWindow(const char* objectName)
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->objectName() == QLatin1String(objectName) && quick->isVisible())
            return quick;
    }
    return nullptr;
}

bool click(QQuickItem* item)
{
    if (!item || !item->window())
        return false;
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

QString messageOf(QQuickWindow* window)
{
    QQuickItem* text = findItem(window, "messageDialogText");
    return text && text->isVisible() ? text->property("text").toString() : QString();
}

void type(QQuickWindow* window, const char* field, const QString& text)
{
    QQuickItem* item = findItem(window, field);
    ASSERT_NE(item, nullptr) << field;
    item->setProperty("text", text);
}

struct PartnerEdition
{
    explicit PartnerEdition(bool on) { Corvane::VersionManager::Instance()->setZ4Support(on ? 1 : 0); }
    ~PartnerEdition() { Corvane::VersionManager::Instance()->setZ4Support(0); }
};

} // namespace

TEST(RemoteRegistrationPopup, P2pChecksSendsClosesAndTheRelayModeIsToldInWords)
{
    const bool pictures = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    RegisterCorvaneStyle();
    // The English catalogue, as an operator in English has it.
    Corvane::LanguageManager::getInstance()->setLanguageString(QStringLiteral("English-USA"));
    auto* registration =
        qobject_cast<ManualDiscoveryViewModel*>(WindowObjectRegistry::shared(QStringLiteral("manualDiscoveryViewModel")));
    ASSERT_NE(registration, nullptr);
    PopupParentWindow host;

    emit host.openP2pView();
    QQuickWindow* popup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (popup = shownWindow("p2pRegisterView")) != nullptr; }));
    EXPECT_EQ(popup->title(), QStringLiteral("DDNS/P2P register"));
    EXPECT_EQ(shownWindow("z4DdnsRegisterView"), nullptr);

    // The checks, in their order.
    type(popup, "p2pIdField", QString());
    type(popup, "p2pPasswordField", QString());
    ASSERT_TRUE(click(findItem(popup, "p2pRegisterButton")));
    EXPECT_TRUE(waitFor([&] { return messageOf(popup) == QStringLiteral("Please check Id and Password."); }));
    click(findItem(popup, "messageDialogClose"));
    type(popup, "p2pIdField", QStringLiteral("admin"));
    type(popup, "p2pPasswordField", QStringLiteral("Pass#1234"));
    type(popup, "p2pProductIdField", QStringLiteral("   "));
    ASSERT_TRUE(click(findItem(popup, "p2pRegisterButton")));
    EXPECT_TRUE(waitFor([&] { return messageOf(popup) == QStringLiteral("Please check product ID."); }));
    click(findItem(popup, "messageDialogClose"));
    EXPECT_TRUE(popup->isVisible());
    if (pictures) {
        EXPECT_TRUE(saveScreenshot(popup, QStringLiteral("p2p_register")));
    }

    // Sent: the registration starts and the pop-up closes; the core's answer
    // (this test's core has nobody logged in, so it refuses) is told in words.
    type(popup, "p2pProductIdField", QStringLiteral("XARPU_00166C0A0B0C"));
    QSignalSpy busy(registration, &ManualDiscoveryViewModel::monitoringPageRegistering);
    QSignalSpy failed(registration, &ManualDiscoveryViewModel::connectFailDevice);
    ASSERT_TRUE(click(findItem(popup, "p2pRegisterButton")));
    ASSERT_TRUE(waitFor([&] { return !popup->isVisible(); }));
    ASSERT_GE(busy.count(), 1);
    EXPECT_TRUE(busy.first().first().toBool());
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    QQuickWindow* result = nullptr;
    ASSERT_TRUE(waitFor([&] { return (result = shownWindow("registrationResultWindow")) != nullptr; }));
    // The failure in the catalogue's words, not as the error's key.
    const QString key = failed.first().first().toString();
    const QString words = QCoreApplication::translate("CorvaneLinguist", key.toUtf8().constData());
    EXPECT_NE(words, key);
    EXPECT_EQ(findItem(result, "registrationResultText")->property("text").toString(), words);
    EXPECT_EQ(busy.last().first().toBool(), false);
    ASSERT_TRUE(click(findItem(result, "registrationResultClose")));
    ASSERT_TRUE(waitFor([&] { return !result->isVisible(); }));

    // A device reached only through the relay: the English advice, not the key.
    emit registration->connectFailDeviceRelayMode();
    ASSERT_TRUE(waitFor([&] { return (result = shownWindow("registrationResultWindow")) != nullptr; }));
    const QString advice = findItem(result, "registrationResultText")->property("text").toString();
    EXPECT_TRUE(advice.startsWith(QStringLiteral("The P2P connection has switched to relay mode."))) << advice.toStdString();
    EXPECT_TRUE(advice.contains(QStringLiteral("UPnP"))) << advice.toStdString();
    EXPECT_EQ(advice.count(QLatin1Char('\n')), 4) << advice.toStdString();
    if (pictures) {
        EXPECT_TRUE(saveScreenshot(result, QStringLiteral("p2p_relay_mode")));
    }
    emit host.closeAll();
    EXPECT_TRUE(waitFor([&] { return !result->isVisible(); }));
    if (!pictures)
        CorvaneTest::RunThisTestUnderXvfb("RemoteRegistrationPopup.P2pChecksSendsClosesAndTheRelayModeIsToldInWords");
}

TEST(RemoteRegistrationPopup, ThePartnerEditionAsksForAMacAddressOrASerialNumber)
{
    const bool pictures = qgetenv("QT_QPA_PLATFORM") != "offscreen";
    RegisterCorvaneStyle();
    PartnerEdition partner(true);
    auto* registration =
        qobject_cast<ManualDiscoveryViewModel*>(WindowObjectRegistry::shared(QStringLiteral("manualDiscoveryViewModel")));
    ASSERT_NE(registration, nullptr);
    PopupParentWindow host;

    emit host.openP2pView();
    QQuickWindow* popup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (popup = shownWindow("z4DdnsRegisterView")) != nullptr; }));
    EXPECT_EQ(popup->title(), QStringLiteral("DDNS/SIP register"));
    EXPECT_EQ(shownWindow("p2pRegisterView"), nullptr);
    type(popup, "z4IdField", QStringLiteral("admin"));
    type(popup, "z4PasswordField", QStringLiteral("Pass#1234"));

    // The MAC box takes hexadecimal digits only, at most 12; a short one is refused.
    QQuickItem* mac = findItem(popup, "z4MacField");
    ASSERT_NE(mac, nullptr);
    popup->requestActivate();
    waitFor([&] { return popup->isActive(); }, 5000);
    mac->forceActiveFocus();
    for (const char key : std::string("00166cXX0a0b0c0d"))
        QTest::keyClick(popup, key);
    EXPECT_EQ(mac->property("text").toString(), QStringLiteral("00166c0a0b0c"));
    mac->setProperty("text", QStringLiteral("00166C0A0B"));
    ASSERT_TRUE(click(findItem(popup, "z4RegisterButton")));
    EXPECT_TRUE(waitFor([&] { return messageOf(popup) == QStringLiteral("Please check MAC address."); }));
    click(findItem(popup, "messageDialogClose"));

    // The serial number: 16 letters and digits.
    findItem(popup, "z4KindBox")->setProperty("currentIndex", 1);
    ASSERT_TRUE(waitFor([&] { return visibleItem(popup, "z4SerialField") && !visibleItem(popup, "z4MacField"); }));
    type(popup, "z4SerialField", QStringLiteral("abc8def8ghi3jrs"));
    ASSERT_TRUE(click(findItem(popup, "z4RegisterButton")));
    EXPECT_TRUE(waitFor([&] { return messageOf(popup) == QStringLiteral("Please check the product number."); }));
    click(findItem(popup, "messageDialogClose"));
    if (pictures) {
        EXPECT_TRUE(saveScreenshot(popup, QStringLiteral("z4_ddns_register")));
    }

    // Sent: the pop-up closes, and the registration that started ends.
    type(popup, "z4SerialField", QStringLiteral("abc8def8ghi3jrs6"));
    QSignalSpy busy(registration, &ManualDiscoveryViewModel::monitoringPageRegistering);
    ASSERT_TRUE(click(findItem(popup, "z4RegisterButton")));
    ASSERT_TRUE(waitFor([&] { return !popup->isVisible(); }));
    ASSERT_GE(busy.count(), 1);
    ASSERT_TRUE(waitFor([&] { return busy.count() == 2; }));
    EXPECT_FALSE(busy.last().first().toBool());
    emit host.closeAll();
    if (!pictures)
        CorvaneTest::RunThisTestUnderXvfb("RemoteRegistrationPopup.ThePartnerEditionAsksForAMacAddressOrASerialNumber");
}
