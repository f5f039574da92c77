#pragma once
// How an operator gets from the main window to the program's other windows
// and pages, with the mouse: the shortcut box's Setup button and the set-up
// window's home links and Home button; the shortcut box's Search menu and
// the search window's own close button. Scenarios use it wherever the way
// there is not what they test; the scenarios of those controls press them
// themselves.

#include "ViewerSession.h"

#include <string>

namespace CorvaneTest {

class Navigator
{
public:
    // The set-up window's pages (their home links are "homeLink_<page>").
    enum SetupPage {
        DeviceList = 0,
        DeviceMaintenance = 1,
        UserList = 2,
        UserGroup = 3,
        Ldap = 4,
        EventRules = 5,
        EventSchedule = 6,
        Email = 7,
        EventLog = 8,
        SystemLog = 9,
        AuditLog = 10,
        LocalSettings = 11,
        Notifications = 12,
        SystemMaintenance = 13,
    };
    // The search window's pages, in its menu's order.
    enum SearchPage { EventSearch = 0, AiSearch = 1, SmartSearch = 2, TextSearch = 3 };

    explicit Navigator(ViewerSession& viewer)
        : m_viewer(viewer)
    {
    }

    // The shortcut box's Setup button, when the set-up window is not shown;
    // then its Home button, when it shows a page; then the page's home link.
    // True once the page is the one shown.
    bool openSetupPage(int page);
    // The set-up window's close button.
    bool closeSetup();
    // The shortcut box's Search menu and its entry of the page; true once
    // the search window shows that page.
    bool openSearchPage(int page);
    // The search window's close button.
    bool closeSearch();

    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& why);

    ViewerSession& m_viewer;
    std::string m_error;
};

} // namespace CorvaneTest
