#include "HealthMonitoringParentWindow.h"
#include "MaskingParentWindow.h"
#include "MultiWindow.h"
#include "MultiWindowHandler.h"
#include "PopupParentWindow.h"
#include "ProcessModel.h"
#include "SearchParentWindow.h"
#include "SetupParentWindow.h"

#include "InitialPasswordSettingViewModel.h"
#include "LayoutNavigationViewModel.h"
#include "LoginViewModel.h"
#include "MainViewModel.h"
#include "MenuViewModel.h"
#include "NotificationViewModel.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaObject>

using namespace Corvane::Viewer;

namespace {

enum class Kind { Signal, Slot, Invokable };

struct Member
{
    Kind kind;
    const char* signature; // normalised, as QMetaObject spells it
};

// Every listed member exists with that kind and signature.
void expectMembers(const QMetaObject& meta, std::initializer_list<Member> members)
{
    for (const Member& member : members) {
        SCOPED_TRACE(std::string(meta.className()) + "::" + member.signature);
        const int index = meta.indexOfMethod(QMetaObject::normalizedSignature(member.signature).constData());
        ASSERT_GE(index, 0);
        const QMetaMethod method = meta.method(index);
        switch (member.kind) {
        case Kind::Signal:
            EXPECT_EQ(method.methodType(), QMetaMethod::Signal);
            break;
        case Kind::Slot:
            EXPECT_EQ(method.methodType(), QMetaMethod::Slot);
            break;
        case Kind::Invokable:
            EXPECT_EQ(method.methodType(), QMetaMethod::Method);
            break;
        }
    }
}

} // namespace

// The chain of window requests: signal on the window, slot on the manager,
// signal on the hosts that declare it.
TEST(MetaInterfaceTest, WindowRequestChain)
{
    const char* relayed[] = {
        "setupMainView_SetSetupVisible(bool)", "setupMainView_GotoHome()", "setupMainView_GotoSetup(int)",
        "setupMainView_GotoSetup()", "setupMainView_SelectDeviceList(QStringList)",
        "setupMainView_SelectDeviceListChannel(QStringList)", "setupMainView_SetEventLogChannelFilter(QStringList)",
        "setupMainView_SearchEventLog()", "setupMainView_SelectAddDevice()", "eventSearchView_SetVisible(bool)",
        "eventSearchView_SetSearchMenu(int)", "eventSearchView_ResetFilter()",
        "eventSearchView_SetChannelFilter(QStringList)", "eventSearchView_SetDateFilter(QVariant,QVariant)",
        "eventSearchView_SearchByFilter()", "eventSearchPopupOpenShortcutClicked(int)",
        "healthMonitoringView_SetVisible(bool)", "maskingView_Open()", "maskingView_Close()",
        "updateTotalFps(float,float)",
    };
    for (const char* signature : relayed) {
        expectMembers(MultiWindow::staticMetaObject, {{Kind::Signal, signature}});
        expectMembers(MultiWindowHandler::staticMetaObject, {{Kind::Slot, signature}});
    }
    const char* popupOnly[] = {
        "addNewSequence()", "editSequence(QString,QString)", "openSequenceAddCancelDialog()",
        "openInitializeDeviceCredentialView()", "openP2pView()", "webPageAddView_Open(QString)",
        "exportProgressView_Open()", "exportProgressView_ForceClose()",
    };
    for (const char* signature : popupOnly) {
        expectMembers(MultiWindow::staticMetaObject, {{Kind::Signal, signature}});
        expectMembers(PopupParentWindow::staticMetaObject, {{Kind::Signal, signature}});
        EXPECT_LT(MultiWindowHandler::staticMetaObject.indexOfMethod(signature), 0) << signature;
    }
    expectMembers(MultiWindow::staticMetaObject,
                  {{Kind::Signal, "RequestToAllWindows(CorvaneViewerDefine::ViewerRequestSharedPtr)"},
                   {Kind::Slot, "Request(CorvaneViewerDefine::ViewerRequestSharedPtr)"},
                   {Kind::Slot, "SetLoginStatus(bool)"},
                   {Kind::Slot, "ApplyLanguage()"}});
    expectMembers(PopupParentWindow::staticMetaObject,
                  {{Kind::Signal, "setupMainView_SetSetupVisible(bool)"}, {Kind::Signal, "setupMainView_GotoSetup(int)"},
                   {Kind::Signal, "setupMainView_GotoSetup()"}, {Kind::Signal, "closeAll()"},
                   {Kind::Slot, "ApplyLanguage()"}});
    expectMembers(SetupParentWindow::staticMetaObject,
                  {{Kind::Signal, "setupMainView_SetEventLogChannelFilter(QStringList)"},
                   {Kind::Signal, "setupMainView_openP2p()"}, {Kind::Signal, "closeAll()"},
                   {Kind::Signal, "initializeTree()"}});
    expectMembers(SearchParentWindow::staticMetaObject,
                  {{Kind::Signal, "eventSearchPopupOpenShortcutClicked(int)"},
                   {Kind::Signal, "exportProgressView_Open()"}, {Kind::Signal, "closeAll()"},
                   {Kind::Signal, "initializeTree()"}});
    expectMembers(HealthMonitoringParentWindow::staticMetaObject,
                  {{Kind::Signal, "healthMonitoringView_SetVisible(bool)"}});
    expectMembers(MaskingParentWindow::staticMetaObject, {{Kind::Signal, "maskingView_Open()"},
                                                          {Kind::Signal, "closeAll()"}});
    EXPECT_LT(MaskingParentWindow::staticMetaObject.indexOfMethod("maskingView_Close()"), 0);
    EXPECT_EQ(HealthMonitoringParentWindow::staticMetaObject.methodCount() -
                  HealthMonitoringParentWindow::staticMetaObject.methodOffset(),
              1);
}

TEST(MetaInterfaceTest, WindowManagerOwnMembers)
{
    const QMetaObject& meta = MultiWindowHandler::staticMetaObject;
    expectMembers(meta, {{Kind::Signal, "SetLogin(bool)"},
                         {Kind::Signal, "isSettingsOpenedChanged(bool)"},
                         {Kind::Signal, "setCloseByButton(bool)"},
                         {Kind::Slot, "initializeNewWindow(bool)"},
                         {Kind::Slot, "initializeNewWindow()"},
                         {Kind::Slot, "initializeNewWindowWithMediaOpen(int,QString,QString)"},
                         {Kind::Slot, "initializeNewWindowWithMediaOpen(int,QString)"},
                         {Kind::Slot, "initializeNewWindowWithItems(Corvane::Media::DragItemListModel*)"},
                         {Kind::Slot, "initializeNewWindowWithGridItems(QVariantList)"},
                         {Kind::Slot, "initializeNewWindowWithLayouts(QStringList)"},
                         {Kind::Slot, "initializeNewWindowWithSequence(QString,QString)"},
                         {Kind::Slot, "destroyWindow(QString)"},
                         {Kind::Slot, "exitProgram(bool)"},
                         {Kind::Slot, "exitProgram()"},
                         {Kind::Slot, "switchWindow(QString,bool)"},
                         {Kind::Slot, "coreServiceEventTriggered(QCoreServiceEventPtr)"},
                         {Kind::Slot, "Request(CorvaneViewerDefine::ViewerRequestSharedPtr)"},
                         {Kind::Slot, "logFps()"},
                         {Kind::Invokable, "windowCount()"}});
    const int property = meta.indexOfProperty("isSettingsOpened");
    ASSERT_GE(property, 0);
    EXPECT_TRUE(meta.property(property).isWritable());
    EXPECT_EQ(meta.property(property).notifySignal().name(), QByteArray("isSettingsOpenedChanged"));

    const QMetaObject& process = ProcessModel::staticMetaObject;
    EXPECT_EQ(process.methodCount() - process.methodOffset(), 1);
    expectMembers(process, {{Kind::Invokable, "runRestartBatch()"}});
    EXPECT_EQ(process.propertyCount() - process.propertyOffset(), 0);
}

namespace {

struct Property
{
    const char* name;
    bool writable;
    const char* notify;
};

void expectProperties(const QMetaObject& meta, std::initializer_list<Property> properties)
{
    for (const Property& property : properties) {
        SCOPED_TRACE(std::string(meta.className()) + "." + property.name);
        const int index = meta.indexOfProperty(property.name);
        ASSERT_GE(index, 0);
        EXPECT_EQ(meta.property(index).isWritable(), property.writable);
        EXPECT_EQ(meta.property(index).notifySignal().name(), QByteArray(property.notify));
    }
}

} // namespace

// The view models the windows publish, as their QML binds to them.
TEST(MetaInterfaceTest, ShellViewModels)
{
    expectProperties(InitialPasswordSettingViewModel::staticMetaObject,
                     {{"password", true, "passwordChangedEvent"},
                      {"savePasswordChecked", true, "savePasswordCheckedChanged"}});
    expectMembers(InitialPasswordSettingViewModel::staticMetaObject,
                  {{Kind::Signal, "SendRequest(CorvaneViewerDefine::ViewerRequestSharedPtr)"},
                   {Kind::Invokable, "initializePassword(QString)"}});
    expectProperties(LoginViewModel::staticMetaObject,
                     {{"userGuid", true, "userGuidChanged"}, {"id", true, "idChanged"},
                      {"password", true, "passwordChanged"}, {"savePasswordChecked", true, "savePasswordCheckedChanged"},
                      {"autologinChecked", true, "autologinCheckedChanged"}, {"logout", true, "logoutChanged"},
                      {"hashPassword", true, "hashPasswordChanged"}, {"loginId", false, "loginIdChanged"},
                      {"exportAuthenticated", true, "exportAuthenticatedChanged"}});
    expectMembers(LoginViewModel::staticMetaObject,
                  {{Kind::Signal, "openErrorMessageDialog(int,int)"}, {Kind::Signal, "openErrorMessageDialog(int)"},
                   {Kind::Signal, "loginFinished()"}, {Kind::Signal, "resetPassword()"},
                   {Kind::Signal, "hashPasswordDisplayedChanged(bool)"},
                   {Kind::Slot, "logoutExecute()"},
                   {Kind::Invokable, "loginExecute(QString,QString,bool,bool)"},
                   {Kind::Invokable, "loginExecute()"}, {Kind::Invokable, "loadLocalSetting()"}});
    expectProperties(MainViewModel::staticMetaObject,
                     {{"LoginStatus", true, "LoginStatusChangedEvent"}, {"viewerMode", true, "viewerModeChanged"},
                      {"displayOsd", true, "displayOsdChanged"}, {"displayVideoStatus", true, "displayVideoStatusChanged"},
                      {"panelFlipList", true, "panelFlipListChanged"}, {"isLinkedMode", true, "isLinkedModeChanged"},
                      {"isThumbnailMode", true, "isThumbnailModeChanged"},
                      {"isMultiTimelineMode", true, "isMultiTimelineModeChanged"},
                      {"timelineHeight", true, "timelineHeightChanged"}});
    expectMembers(MainViewModel::staticMetaObject,
                  {{Kind::Signal, "close()"}, {Kind::Signal, "refreshScreen()"}, {Kind::Signal, "refreshWindowPosition()"},
                   {Kind::Signal, "setPosition(int,int,int,int)"}, {Kind::Signal, "updateTotalFps(float,float)"},
                   {Kind::Signal, "showPasswordChangeView()"}, {Kind::Signal, "showLoginView()"},
                   {Kind::Signal, "showMonitoringView()"}, {Kind::Signal, "showLicenseAgreementView()"},
                   {Kind::Signal, "initializeTree()"}, {Kind::Signal, "focusCorvaneViewer(bool)"},
                   {Kind::Slot, "getServiceInformation()"}, {Kind::Slot, "setLicenseAgreed()"},
                   {Kind::Slot, "setCollectingAgreed(bool)"}, {Kind::Slot, "setScreen(QStringList)"},
                   {Kind::Slot, "setWindowPosition(int,int,int)"}, {Kind::Slot, "setWidth(int)"},
                   {Kind::Slot, "setHeight(int)"}, {Kind::Slot, "openManual()"}});
    const int buildDate = MainViewModel::staticMetaObject.indexOfProperty("buildDate");
    ASSERT_GE(buildDate, 0);
    EXPECT_TRUE(MainViewModel::staticMetaObject.property(buildDate).isConstant());
    expectProperties(MenuViewModel::staticMetaObject, {{"LoginStatus", true, "LoginStatusChangedEvent"}});
    expectProperties(NotificationViewModel::staticMetaObject, {{"eventListModel", false, "eventListModelChangedEvent"}});
    expectMembers(NotificationViewModel::staticMetaObject,
                  {{Kind::Signal, "newSystemAlarmReceived(QString,QString)"}});
    expectProperties(LayoutNavigationViewModel::staticMetaObject,
                     {{"layoutTabModel", false, "layoutChangedEvent"},
                      {"layoutViewModel", false, "layoutViewModelChanged"}});
    expectMembers(LayoutNavigationViewModel::staticMetaObject,
                  {{Kind::Signal, "mediaOpen(int,QString,QString)"}, {Kind::Signal, "gridItemsMediaOpen(QVariantList)"},
                   {Kind::Signal, "layoutNameChanged(QString,QString)"},
                   {Kind::Signal, "sequenceOpen(QString,QString)"}, {Kind::Slot, "makeNewTab()"},
                   {Kind::Slot, "addTab(int,QString,QString)"}, {Kind::Slot, "saveTab(QString)"},
                   {Kind::Slot, "closeTab(QString)"}, {Kind::Slot, "closeAll()"},
                   {Kind::Invokable, "closeAllButThis(QString)"}, {Kind::Invokable, "getLayoutListOfSequence(QString)"},
                   {Kind::Invokable, "loadFromCoreService(QString)"}});
}
