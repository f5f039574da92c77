// Step 6 of an operator's first hour, on a fresh data folder of its own:
// five wrong passwords are each refused with the wrong-password message, and
// the next attempt, within the lock-out, names the seconds left.

#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace CorvaneTest {
namespace {

TEST(OperatorLockOut, FiveWrongPasswordsThenTheLockOutWithSecondsLeft)
{
    ViewerSession viewer("step6");
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword("Quartz#Lamp42")) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();

    const QString wrongPassword = QStringLiteral("Invalid ID or password.");
    for (int attempt = 1; attempt <= 5; ++attempt) {
        ASSERT_TRUE(viewer.submitLogin("admin", "Wrong#Guess" + QString::number(attempt))) << viewer.error();
        const QString message = viewer.waitForLoginError();
        EXPECT_EQ(message, wrongPassword) << "attempt " << attempt;
        if (attempt == 1 || attempt == 5) {
            ASSERT_TRUE(viewer.screenshot("wrong-password-" + std::to_string(attempt))) << viewer.error();
        }
        ASSERT_TRUE(viewer.closeLoginError()) << viewer.error();
        EXPECT_EQ(viewer.currentView(), "login");
    }

    // The sixth attempt, even with the right password, meets the lock-out.
    ASSERT_TRUE(viewer.submitLogin("admin", "Quartz#Lamp42")) << viewer.error();
    const QString locked = viewer.waitForLoginError();
    const QRegularExpression lockOut(
        QStringLiteral("^The user account has been locked\\. Please try again in (\\d+) second\\(s\\)\\.$"));
    const QRegularExpressionMatch match = lockOut.match(locked);
    ASSERT_TRUE(match.hasMatch()) << locked.toStdString();
    const int seconds = match.captured(1).toInt();
    // A 30-second lock; the core counts the second under way as a whole one.
    EXPECT_GT(seconds, 0);
    EXPECT_LE(seconds, 31);
    ASSERT_TRUE(viewer.screenshot("locked-out")) << viewer.error();
    ASSERT_TRUE(viewer.closeLoginError()) << viewer.error();
    EXPECT_EQ(viewer.currentView(), "login");

    // The header's close button and "Exit" end the program cleanly.
    EXPECT_EQ(viewer.closeByExitDialog(), 0) << viewer.error() << viewer.logTail();
}

} // namespace
} // namespace CorvaneTest
