/*
 * Pins the names, order and numbers of the viewer's enumerations as Qt's meta-object system
 * reports them. Each table row names a meta-object and an enumeration in it; the test looks the
 * enumeration up at run time, turns it into one line of text with Dump and compares that with the
 * expected line. A renamed, moved, added or renumbered entry therefore fails until the table is
 * changed too. A separate test covers the record filter value that stands for all types, since its
 * bits matter as well as its number.
 */
#include "Define/CorvaneItemStatus.h"
#include "Define/CorvaneItemType.h"
#include "Define/CorvaneLanguage.h"
#include "Define/CorvaneLoginErrorCode.h"
#include "Define/CorvaneMaskType.h"
#include "Define/CorvanePasswordStrength.h"
#include "Define/CorvaneRecordFilterType.h"
#include "Define/CorvaneSearchType.h"
#include "Define/CorvaneShortcutMenu.h"
#include "Define/CorvaneSmartSearchType.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

using namespace CorvaneViewerDefine;

namespace {

// "Key=value,Key=value..." as QML sees the enumeration through the
// meta-object system.
std::string Dump(const QMetaEnum& metaEnum)
{
    // Entries come out in the order the meta-object lists them, with no comma at either end; an
    // enumeration without keys gives an empty string. For example, two keys give
    // "Mosaic=0,Solid=1".
    std::string out;
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (i)
            out += ",";
        // value() returns an int, so a value with all 32 bits set is printed as -1, which is how
        // the filter's All appears in the table.
        out += std::string(metaEnum.key(i)) + "=" + std::to_string(metaEnum.value(i));
    }
    return out;
}

// One expected enumeration. Several rows may share a meta-object, because a class can hold more
// than one enumeration.
struct EnumCase
{
    const QMetaObject* metaObject;
    // The enumeration's own name without its class, as indexOfEnumerator expects it.
    const char* name;
    // True for an enum class. Scoping lets two enumerations of one class use the same key, as
    // Motion, Enter and Exit do in the smart search rows; unscoped ones would clash.
    bool scoped;
    // Must equal the output of Dump character for character. Long lists are split into adjacent
    // literals that the compiler joins, so each piece but the last has to end with its comma.
    const char* keys;
};

} // namespace

TEST(DefineEnums, MetaObjectShowsEveryNameAndValue)
{
    // A new entry in one of these enumerations needs its key and value added here at the same
    // position. The record filter values double from Normal=1 up to 134217728, one bit each, so
    // that they can be combined in a mask.
    const EnumCase cases[] = {
        {&CorvaneItemType::staticMetaObject, "ItemType", false,
         "MainRoot=0,ResourceRoot=1,Group=2,Device=3,Camera=4,Channel=5,LayoutRoot=6,Layout=7,SequenceRoot=8,"
         "Sequence=9,SequenceItem=10,WebPageRoot=11,WebPage=12,UserRoot=13,Role=14,User=15,LocalFileRoot=16,"
         "LocalDirectory=17,LocalFile=18,Event=19,EventGroup=20,AlarmOutput=21,AlarmIn=22,EventEmailAllUser=23,"
         "EventEmailGroup=24,EventEmail=25"},
        {&CorvaneItemStatus::staticMetaObject, "ItemStatus", false,
         "Loading=0,Normal=1,Abnormal=2,Unused=3,Authenticated=4,Manipulated=5,NotSigned=6,Verifying=7"},
        {&CorvaneLanguage::staticMetaObject, "Language", false,
         "Korean=0,English_USA=1,English_UK=2,Chinese=3,Croatian=4,Czech=5,Danish=6,Dutch=7,Finnish=8,French=9,"
         "German=10,Greek=11,Hungarian=12,Italian=13,Japanese=14,Norwegian=15,Polish=16,Portuguese=17,"
         "Romanian=18,Russian=19,Serbian=20,Spanish=21,Taiwanese=22,Turkish=23"},
        {&CorvaneLoginErrorCode::staticMetaObject, "LoginErrorCode", false,
         "Success=0,InvalidIdOrPassword=1,AccountBlocked=2,LdapConnectionFailed=3,DataFileUnreadable=4"},
        {&CorvanePasswordStrength::staticMetaObject, "PasswordStrength", false,
         "Success=0,Blank=1,LengthUnderEight=2,NoNumbers=3,LengthUnderTenAndNoSymbols=4,RepeatedValue=5,"
         "ConsecutiveValue=6,Z4SameAsID=7,Z4LengthOverTenWithNoCombi=8,Z4KeyboardConsecutiveValueContains=9,"
         "Z4ForbiddenWordContains=10"},
        {&CorvaneRecordFilterType::staticMetaObject, "RecordFilterType", false,
         "None=0,Normal=1,Event=2,AlarmInput=4,VideoAnalysis=8,MotionDetection=16,NetworkDisconnect=32,"
         "FaceDetection=64,TamperingDetection=128,AudioDetection=256,Tracking=512,Manual=1024,UserInput=2048,"
         "DefocusDetection=4096,FogDetection=8192,AudioAnalysis=16384,QueueEvent=32768,videoloss=65536,"
         "EmergencyTrigger=131072,InternalHDDWarmup=262144,GSensorEvent=524288,ShockDetection=1048576,"
         "TemperatureChangeDetection=2097152,BoxTemperatureDetection=4194304,ObjectDetectionVehicle=8388608,"
         "ObjectDetectionFace=16777216,ObjectDetectionPerson=33554432,FaceRecognition=67108864,"
         "ObjectDetectionLicensePlate=134217728,All=-1"},
        {&CorvaneMaskType::staticMetaObject, "MaskType", true, "Fixed=0,Manual=1,Auto=2"},
        {&CorvaneMaskType::staticMetaObject, "MaskPaintType", true, "Mosaic=0,Solid=1"},
        {&CorvaneSearchType::staticMetaObject, "SearchType", true,
         "None=0,EventSearch=1,ObjectSearch=2,SmartSearch=3,TextSearch=4"},
        {&CorvaneShortcutMenu::staticMetaObject, "ShortcutMenu", true,
         "Search=0,EventSearch=1,AISearch=2,SmartSearch=3,Setup=4,DeviceRegister=5,PriorityAlarm=6,Volume=7,"
         "FullScreen=8,LayoutClear=9,ChannelName=10,Status=11,TextSearch=12,HealthCheck=13,Masking=14"},
        {&CorvaneSmartSearchType::staticMetaObject, "SmartSearchAreaEventType", true, "Motion=0,Enter=1,Exit=2"},
        {&CorvaneSmartSearchType::staticMetaObject, "SmartSearchAIType", true, "Person=0,Vehicle=1,Unknown=2"},
        {&CorvaneSmartSearchType::staticMetaObject, "SmartSearchLineEventType", true,
         "BothDirection=0,LeftDirection=1,RightDirection=2"},
        {&CorvaneSmartSearchType::staticMetaObject, "SmartSearchAreaType", true, "Inside=0,Outside=1"},
        {&CorvaneSmartSearchType::staticMetaObject, "SmartSearchResultType", true,
         "Motion=0,Enter=1,Exit=2,Pass=3"},
    };
    for (const auto& c : cases) {
        // Adds the enumeration's name to a failure message, which would otherwise show only the
        // loop's line for every row.
        SCOPED_TRACE(c.name);
        const int index = c.metaObject->indexOfEnumerator(c.name);
        // The lookup gives -1 for a name the meta-object does not know, for instance when the
        // enumeration is not registered with Q_ENUM. The assertion then ends the whole test, so
        // the rows after it are not checked.
        ASSERT_GE(index, 0);
        const QMetaEnum metaEnum = c.metaObject->enumerator(index);
        // Checked apart from the keys, because Dump prints the same text for scoped and unscoped
        // enumerations.
        EXPECT_EQ(metaEnum.isScoped(), c.scoped);
        EXPECT_EQ(Dump(metaEnum), c.keys);
    }
}

TEST(DefineEnums, AllRecordTypesIsEveryBit)
{
    // Compared as unsigned, since the value is -1 as an int. All therefore includes bits that no
    // single type uses yet: the types end at bit 27.
    EXPECT_EQ(static_cast<unsigned>(CorvaneRecordFilterType::All), 0xFFFFFFFFu);
    // Tests the highest single type: masking with All must leave its bit, 134217728, unchanged.
    EXPECT_EQ(CorvaneRecordFilterType::All & CorvaneRecordFilterType::ObjectDetectionLicensePlate,
              CorvaneRecordFilterType::ObjectDetectionLicensePlate);
}
