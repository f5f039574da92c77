/*
 * Moves a test run between the viewer's windows by clicking named controls through the session's
 * hook and polling until the program shows the result. Opening a page goes from the main window to
 * the target window, and succeeds only once that window reports the requested page. Closing a
 * window that is not shown succeeds without a click. A failing step ends the call with false and
 * leaves its reason in m_error, which a later success does not clear.
 */
#include "Navigator.h"

#include <QJsonObject>
#include <QString>

#include <chrono>

namespace CorvaneTest {

namespace {

constexpr const char* kMain = "corvaneViewerMainWindow";
constexpr const char* kSetup = "setupMainView";
constexpr const char* kSearch = "eventSearchView";

// A reply without a "value" gives an undefined QJsonValue, so toBool() reads it as false and
// toInt(-1) as -1.
QJsonValue WindowValue(HookClient& hook, const char* window, const char* property)
{
    return hook.send({{"cmd", "get"}, {"window", window}, {"property", property}}).value("value");
}

} // namespace

// Returns false so that a caller can record the reason and leave in one expression.
bool Navigator::fail(const std::string& why)
{
    m_error = why;
    return false;
}

bool Navigator::openSetupPage(int page)
{
    HookClient& hook = m_viewer.hook();
    if (!m_viewer.windowShown(kSetup)) {
        if (!HookClient::waitFor([&] { return hook.shown("shortcutSetupButton"); }, std::chrono::seconds(10))
            || !hook.click("shortcutSetupButton", {{"window", kMain}}))
            return fail("the shortcut box's Setup: " + hook.lastError().toStdString());
        if (!HookClient::waitFor([&] { return m_viewer.windowShown(kSetup); }, std::chrono::seconds(20)))
            return fail("the set-up window did not open");
    }
    // Home is clicked only while a page is shown, since the links used next are on the home view.
    if (!WindowValue(hook, kSetup, "homeShown").toBool() && !hook.click("setupHomeButton", {{"window", kSetup}}))
        return fail("the set-up window's Home: " + hook.lastError().toStdString());
    const QString link = QStringLiteral("homeLink_%1").arg(page);
    // The home view's links are laid out once it is shown.
    if (!HookClient::waitFor([&] { return hook.click(link, {{"window", kSetup}}); }, std::chrono::seconds(10)))
        return fail("the home link of page " + std::to_string(page) + ": " + hook.lastError().toStdString());
    if (!HookClient::waitFor(
            [&] {
                // The -1 matters for page 0: with toInt()'s default of 0, a failed read would pass
                // as DeviceList.
                return !WindowValue(hook, kSetup, "homeShown").toBool()
                       && WindowValue(hook, kSetup, "currentPage").toInt(-1) == page;
            },
            std::chrono::seconds(10)))
        return fail("the set-up window did not show page " + std::to_string(page));
    return true;
}

bool Navigator::closeSetup()
{
    HookClient& hook = m_viewer.hook();
    if (!m_viewer.windowShown(kSetup))
        return true;
    if (!hook.click("setupCloseButton", {{"window", kSetup}}))
        return fail("the set-up window's close button: " + hook.lastError().toStdString());
    // fail() runs only when the wait times out.
    return HookClient::waitFor([&] { return !m_viewer.windowShown(kSetup); }, std::chrono::seconds(10))
           || fail("the set-up window stayed open");
}

bool Navigator::openSearchPage(int page)
{
    // Indexed by SearchPage, so the order must match that enum: page 2 gives
    // shortcutSearchSmartItem.
    static const char* const entries[] = {"shortcutSearchEventItem", "shortcutSearchAiItem", "shortcutSearchSmartItem",
                                          "shortcutSearchTextItem"};
    // Guards the array index below: -1 or 4 is refused before anything is clicked.
    if (page < EventSearch || page > TextSearch)
        return fail("no search page " + std::to_string(page));
    HookClient& hook = m_viewer.hook();
    const QString entry = QString::fromLatin1(entries[page]);
    // The menu is used even when the search window is already shown, so this also switches its
    // page.
    if (!HookClient::waitFor([&] { return hook.shown("shortcutSearchButton"); }, std::chrono::seconds(10))
        || !hook.click("shortcutSearchButton", {{"window", kMain}}))
        return fail("the shortcut box's Search: " + hook.lastError().toStdString());
    if (!HookClient::waitFor([&] { return hook.shown(entry); }, std::chrono::seconds(10)) || !hook.click(entry))
        return fail("the Search menu's " + entry.toStdString() + ": " + hook.lastError().toStdString());
    if (!HookClient::waitFor(
            [&] { return m_viewer.windowShown(kSearch) && WindowValue(hook, kSearch, "currentPage").toInt(-1) == page; },
            std::chrono::seconds(30)))
        return fail("the search window did not show page " + std::to_string(page));
    return true;
}

bool Navigator::closeSearch()
{
    HookClient& hook = m_viewer.hook();
    if (!m_viewer.windowShown(kSearch))
        return true;
    if (!hook.click("eventSearchClose", {{"window", kSearch}}))
        return fail("the search window's close button: " + hook.lastError().toStdString());
    return HookClient::waitFor([&] { return !m_viewer.windowShown(kSearch); }, std::chrono::seconds(10))
           || fail("the search window stayed open");
}

} // namespace CorvaneTest
