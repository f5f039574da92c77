// The event log page with the real program: motion and tampering raised at
// the emulated devices land in the core's event log and show on the page
// (date, device, translated type, description); the columns sort both ways;
// the type tree and the description box narrow the rows; the CSV export
// holds exactly the shown rows (BOM, header, RFC 4180 quoting).

#include "EventScenario.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneTest {
namespace {

constexpr const char* kPassword = "Log#Reader64";
constexpr const char* kSetup = "setupMainView";
constexpr int kEventLogPage = 8;
constexpr int kColumns = 5; // hidden bookmark column, date, device, type, description

using Row = QStringList; // date, device, type, description

// One field as a spreadsheet reads it back: quoted when it holds a comma,
// a quote or a line break (quotes doubled); a leading '=', '+', '-', '@',
// tab or carriage return defused with an apostrophe.
QString CsvField(QString field)
{
    if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.at(0)))
        field.prepend('\'');
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r'))
        return field;
    return '"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + '"';
}

class EventLogPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
    }

    static QJsonValue get(EventScenario& scene, const QString& name, const char* property)
    {
        return scene.hook()
            .send({{"cmd", "get"}, {"name", name}, {"window", kSetup}, {"property", property}})
            .value("value");
    }

    // The first `count` rows of the table's model, as it gives them to the
    // cells.
    static std::vector<Row> modelRows(EventScenario& scene, int count)
    {
        const QJsonObject reply = scene.hook().send({{"cmd", "cells"},
                                                     {"name", "eventLogView/eventSearchResultView"},
                                                     {"window", kSetup},
                                                     {"property", "tableModel"},
                                                     {"rows", count}});
        std::vector<Row> rows;
        for (const QJsonValue& texts : reply.value("rows").toArray()) {
            Row cells;
            for (int column = 1; column < kColumns; ++column)
                cells << texts.toArray().at(column).toString();
            rows.push_back(cells);
        }
        return rows;
    }

    // The shown rows, read from the table's cells (the table shows a
    // screenful; this test has fewer rows) once they show what the model
    // holds. A sort or a filter changes the model and the row count at
    // once, but the table lays out its cells anew only at its next frame:
    // cells read before then are the earlier rows', and a read across
    // that frame mixes old cells and new ones in one row.
    static std::vector<Row> shownRows(EventScenario& scene, int count)
    {
        std::vector<Row> rows;
        std::vector<Row> model;
        const bool settled = HookClient::waitFor(
            [&] {
                model = modelRows(scene, count);
                rows.clear();
                for (int row = 0; row < count; ++row) {
                    Row cells;
                    for (int column = 1; column < kColumns; ++column)
                        cells << get(scene, QStringLiteral("eventLogView/logCell_%1_%2").arg(row).arg(column), "text")
                                     .toString();
                    rows.push_back(cells);
                }
                return rows == model;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(settled) << "the table shows\n" << dump(rows) << "its model holds\n" << dump(model);
        return rows;
    }

    static int shownCount(EventScenario& scene)
    {
        return get(scene, "eventLogView/logResultCount", "text").toString().section(' ', 0, 0).remove(',').toInt();
    }

    static std::string dump(const std::vector<Row>& rows)
    {
        std::string text;
        for (const Row& row : rows)
            text += row.join(QStringLiteral(" | ")).toStdString() + "\n";
        return text;
    }
};

TEST_F(EventLogPage, RaisedEventsShowSortFilterAndExport)
{
    EventScenario scene("event-log");
    ASSERT_TRUE(scene.start(QString::fromLatin1(kPassword))) << scene.error();

    // Motion on the camera and in region 2 of the recorder's second channel
    // (the region makes its description), tampering on the recorder's third.
    scene.peers().raiseEvent("camera", "Channel.0.MotionDetection=True");
    scene.peers().raiseEvent("recorder", "Channel.1.MotionDetection.RegionID.2=True");
    scene.peers().raiseEvent("recorder", "Channel.2.Tampering=True");
    std::string logged;
    ASSERT_TRUE(HookClient::waitFor(
        [&] { return std::stoi("0" + (logged = scene.query("log", "SELECT COUNT(*) FROM T_EVENT_LOG"))) >= 3; },
        std::chrono::seconds(20)))
        << "event log rows: " << logged << "\n" << scene.viewer().logTail(8000);
    const int total = std::stoi(scene.query("log", "SELECT COUNT(*) FROM T_EVENT_LOG"));

    ASSERT_TRUE(scene.openSetupPage(kEventLogPage)) << scene.error();
    ASSERT_TRUE(HookClient::waitFor([&] { return shownCount(scene) == total; }, std::chrono::seconds(20)))
        << get(scene, "eventLogView/logResultCount", "text").toString().toStdString() << " shown, " << total
        << " logged";
    std::vector<Row> rows = shownRows(scene, total);
    ASSERT_TRUE(scene.viewer().screenshot("event-log", kSetup)) << scene.viewer().error();
    std::printf("%s", dump(rows).c_str());

    // Today's date, the channels of both devices (named by the devices:
    // "camera 1", "recorder 2" ...), the types.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    int camera = 0, recorder = 0;
    for (const Row& row : rows) {
        EXPECT_TRUE(row.at(0).contains(today) || row.at(0).contains(QDate::currentDate().toString("MM/dd/yyyy"))
                    || row.at(0).contains(QDate::currentDate().toString("dd/MM/yyyy")))
            << row.at(0).toStdString();
        camera += row.at(1).startsWith(QStringLiteral("camera "));
        recorder += row.at(1).startsWith(QStringLiteral("recorder "));
        EXPECT_FALSE(row.at(2).isEmpty());
    }
    EXPECT_GE(camera, 1) << dump(rows);
    EXPECT_GE(recorder, 2) << dump(rows);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.at(3) == "RegionID=2"; }))
        << dump(rows);
    // The types read as the catalogue's texts, never as the devices' names.
    const auto ofTypeText = [&](const char* text) {
        return std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return r.at(2) == text; });
    };
    EXPECT_GE(ofTypeText("Motion detection"), 2) << dump(rows);
    EXPECT_GE(ofTypeText("Tampering detection"), 1) << dump(rows);
    EXPECT_EQ(ofTypeText("MotionDetection") + ofTypeText("Tampering"), 0) << dump(rows);

    // Sorting by device name: the first click sorts descending, the next
    // ascending.
    for (bool descending : {true, false}) {
        ASSERT_TRUE(scene.hook().click("eventLogView/tableHeader_2", {{"window", kSetup}}))
            << scene.hook().lastError().toStdString();
        std::vector<Row> sorted;
        const bool ordered = HookClient::waitFor(
            [&] {
                sorted = shownRows(scene, total);
                for (std::size_t i = 1; i < sorted.size(); ++i) {
                    const int order = QString::localeAwareCompare(sorted[i - 1].at(1), sorted[i].at(1));
                    if (descending ? order < 0 : order > 0)
                        return false;
                }
                return sorted.front().at(1) != sorted.back().at(1);
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(ordered) << (descending ? "descending" : "ascending") << "\n" << dump(sorted);
    }
    ASSERT_TRUE(scene.viewer().screenshot("event-log-sorted", kSetup)) << scene.viewer().error();

    // The type tree: only the first row's type left.
    rows = shownRows(scene, total);
    const QString type = rows.front().at(2);
    const auto ofType = std::count_if(rows.begin(), rows.end(), [&](const Row& r) { return r.at(2) == type; });
    ASSERT_LT(ofType, total) << "all rows have one type\n" << dump(rows);
    ASSERT_TRUE(scene.hook().click("eventLogView/tableFilter_3", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return get(scene, "eventLogTypeFilter", "opened").toBool(); },
                                    std::chrono::seconds(15)));
    EXPECT_EQ(get(scene, "eventLogTypeFilter/allDeviceBox", "text").toString(), QStringLiteral("All Events"));
    scene.viewer().screenshot("event-log-type-tree", kSetup);
    // Its row names the type by its id; which id is the one shown as `type`
    // the tree's own display name tells.
    const QJsonObject names = scene.hook().send({{"cmd", "names"}, {"window", kSetup}, {"name", "eventLogTypeFilter"}});
    QString typeRow;
    for (const QJsonValue& name : names.value("names").toArray())
        if (name.toString().startsWith(QStringLiteral("treeRow_"))
            && get(scene, "eventLogTypeFilter/" + name.toString(), "text").toString().contains(type))
            typeRow = name.toString();
    std::string rowTexts;
    for (const QJsonValue& name : names.value("names").toArray())
        if (name.toString().startsWith(QStringLiteral("treeRow_")))
            rowTexts += name.toString().toStdString() + "=" +
                        get(scene, "eventLogTypeFilter/" + name.toString(), "text").toString().toStdString() + " ";
    ASSERT_FALSE(typeRow.isEmpty()) << "no tree row for " << type.toStdString() << ": " << rowTexts;
    ASSERT_TRUE(scene.hook().click("eventLogTypeFilter/" + typeRow, {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    const bool typed = HookClient::waitFor([&] { return shownCount(scene) == ofType; }, std::chrono::seconds(20));
    scene.viewer().screenshot("event-log-type-filter", kSetup);
    EXPECT_TRUE(typed) << shownCount(scene) << " shown, " << ofType << " of type " << type.toStdString()
                          << "; clicked " << typeRow.toStdString() << " of " << rowTexts << "; the tree: all "
                          << get(scene, "eventLogTypeFilter/corvaneEventFilterTree", "allEvent").toBool() << ", "
                          << QJsonDocument(get(scene, "eventLogTypeFilter/corvaneEventFilterTree", "selectedUuids")
                                               .toArray())
                                 .toJson(QJsonDocument::Compact)
                                 .toStdString();
    if (typed) {
        for (const Row& row : shownRows(scene, static_cast<int>(ofType))) {
            EXPECT_EQ(row.at(2), type);
        }
    }
    // A press beside the pop-up closes it.
    const auto closeFilter = [&](const char* popup) {
        return scene.hook().click("eventLogView/logResultCount", {{"window", kSetup}})
               && HookClient::waitFor([&] { return !get(scene, popup, "opened").toBool(); }, std::chrono::seconds(5));
    };
    ASSERT_TRUE(closeFilter("eventLogTypeFilter")) << scene.hook().lastError().toStdString();
    // All types again: the tree's all-events box.
    ASSERT_TRUE(scene.hook().click("eventLogView/tableFilter_3", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return get(scene, "eventLogTypeFilter", "opened").toBool(); },
                                    std::chrono::seconds(15)));
    ASSERT_TRUE(scene.hook().click("eventLogTypeFilter/allDeviceBox", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    EXPECT_TRUE(HookClient::waitFor([&] { return shownCount(scene) == total; }, std::chrono::seconds(20)))
        << shownCount(scene) << " shown after the all-events box";
    ASSERT_TRUE(closeFilter("eventLogTypeFilter")) << scene.hook().lastError().toStdString();

    // The description box, from the description column's search button:
    // the rows whose description holds a shown one, typed and sent with
    // Return.
    rows = shownRows(scene, total);
    QString text;
    for (const Row& row : rows)
        if (!row.at(3).isEmpty())
            text = row.at(3);
    ASSERT_FALSE(text.isEmpty()) << dump(rows);
    const auto withText = std::count_if(rows.begin(), rows.end(),
                                        [&](const Row& r) { return r.at(3).contains(text, Qt::CaseInsensitive); });
    ASSERT_TRUE(scene.hook().click("eventLogView/tableFilter_4", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return scene.hook().shown("eventLogDescriptionFilter"); },
                                    std::chrono::seconds(15)));
    ASSERT_TRUE(scene.hook().type("eventLogDescriptionFilter", text, {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(scene.hook().key("eventLogDescriptionFilter", "Return", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return shownCount(scene) == withText; }, std::chrono::seconds(20)))
        << shownCount(scene) << " shown, " << withText << " hold " << text.toStdString();
    const std::vector<Row> narrowed = shownRows(scene, static_cast<int>(withText));
    for (const Row& row : narrowed)
        EXPECT_TRUE(row.at(3).contains(text, Qt::CaseInsensitive)) << row.at(3).toStdString();
    ASSERT_TRUE(scene.hook().click("eventLogView/logResultCount", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(HookClient::waitFor([&] { return !scene.hook().shown("eventLogDescriptionFilter"); },
                                    std::chrono::seconds(5)));

    // The export, from the page's Export button and its save dialog: the
    // shown rows, in the shown order.
    TempDir out;
    ASSERT_TRUE(scene.hook().click("eventLogView/logExportButton", {{"window", kSetup}}))
        << scene.hook().lastError().toStdString();
    ASSERT_TRUE(scene.hook().chooseInFileDialog(QString::fromStdString(out.file("EventLog_test.csv")), false))
        << scene.hook().lastError().toStdString();
    std::string expected = "\xEF\xBB\xBF" "Date&Time,Device Name,Event Type,Decsription\n";
    for (const Row& row : narrowed) {
        QStringList fields;
        for (const QString& field : row)
            fields << CsvField(field);
        expected += fields.join(',').toStdString() + "\n";
    }
    // Written beside the window's thread: there once the file has its name.
    EXPECT_TRUE(HookClient::waitFor([&] { return QFileInfo::exists(QString::fromStdString(out.file("EventLog_test.csv"))); },
                                    std::chrono::seconds(20)));
    EXPECT_EQ(ReadFile(out.file("EventLog_test.csv")), expected);
}

} // namespace
} // namespace CorvaneTest
