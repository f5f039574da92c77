// A device card's camera list: rows in channel order whatever the order of
// adding, announced where they really go, and a listed channel replaced in
// place.

#include "PanelTestSupport.h"

#include <HealthMonitoringCameraListModel.h>
#include <HealthMonitoringCameraListSortFilterProxyModel.h>
#include <HealthMonitoringCameraModel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace {

using PanelTest::Column;

// Builds the cameras that the tests pass to m_list, which files them by channel and announces the
// rows to its views. From addCamera on, the list owns the object: replacing, removing or clearing
// destroys it, so the tests watch cameras through QPointer. Outside a reset the changes are
// announced row by row; between beginReset and endReset one model reset stands for them all.
HealthMonitoringCameraModel* Camera(int channelId, const char* name)
{
    auto* camera = new HealthMonitoringCameraModel();
    camera->setChannelId(channelId);
    camera->setName(QString::fromLatin1(name));
    return camera;
}

// The tester follows the list through each test and aborts on a row signal that does not fit the
// actual rows. Being declared last, it is destroyed before the list.
class HealthMonitoringCameraListModelTest : public ::testing::Test
{
protected:
    HealthMonitoringCameraListModelTest()
        : m_tester(&m_list, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    QStringList Names() const { return Column(m_list, HealthMonitoringCameraListModel::CameraNameRole); }

    HealthMonitoringCameraListModel m_list;
    QAbstractItemModelTester m_tester;
};

TEST_F(HealthMonitoringCameraListModelTest, RolesGiveTheCamerasValues)
{
    // Fixed numbers, starting at Qt::UserRole + 1, so that a shifted enum is noticed here.
    const QHash<int, QByteArray> names = {{257, "channelId"},
                                          {258, "cameraModelName"},
                                          {259, "cameraName"},
                                          {260, "cameraStatus"},
                                          {261, "cameraFirmwareVersion"},
                                          {262, "cameraPrimaryProfile"},
                                          {263, "cameraSecondaryProfile"},
                                          {264, "cameraRecordingProfile"},
                                          {265, "cameraIp"}};
    EXPECT_EQ(m_list.roleNames(), names);
    HealthMonitoringCameraModel* camera = Camera(3, "Dock");
    camera->setModelName(QStringLiteral("FV-9080"));
    camera->setStatus(true);
    // A negative value has to come back as -1 and not as an invalid or empty one.
    camera->setFirmwareVersion(-1);
    camera->setPrimaryProfile(QStringLiteral("H264 1920X1080 30fps"));
    camera->setSecondaryProfile(QStringLiteral("H264 640X360 15fps"));
    camera->setRecordingProfile(QStringLiteral("H265 1920X1080 30fps"));
    camera->setIpAddress(QStringLiteral("192.0.2.7"));
    m_list.addCamera(camera);
    const std::vector<std::pair<int, QVariant>> values = {
        {257, 3}, {258, QStringLiteral("FV-9080")}, {259, QStringLiteral("Dock")}, {260, true}, {261, -1},
        {262, QStringLiteral("H264 1920X1080 30fps")}, {263, QStringLiteral("H264 640X360 15fps")},
        {264, QStringLiteral("H265 1920X1080 30fps")}, {265, QStringLiteral("192.0.2.7")}};
    for (const auto& [role, value] : values)
        EXPECT_EQ(m_list.data(m_list.index(0), role), value) << role;
    // One role past the last, then one row past the last: both give an invalid value.
    EXPECT_FALSE(m_list.data(m_list.index(0), 266).isValid());
    EXPECT_FALSE(m_list.data(m_list.index(1), 257).isValid());
}

TEST_F(HealthMonitoringCameraListModelTest, CamerasAreAnnouncedAtTheirChannelsRow)
{
    struct Step
    {
        int channelId;
        const char* name;
        int announcedRow; // -1: replaced in place, no insertion
        QStringList names;
    };
    // Channels compare as numbers: 2 goes between 1 and 10, whereas as text "10" would come before
    // "2". The last step adds channel 2 again, which by then is at row 2 behind channels 0 and 1.
    const Step steps[] = {
        {1, "one", 0, {"one"}},
        {10, "ten", 1, {"one", "ten"}},
        {2, "two", 1, {"one", "two", "ten"}},
        {0, "zero", 0, {"zero", "one", "two", "ten"}},
        {2, "two again", -1, {"zero", "one", "two again", "ten"}},
    };
    for (const Step& step : steps) {
        // Looked up before the adding, since afterwards the same channel leads to the new camera.
        // The QPointer turns null when the old one is destroyed.
        QPointer<HealthMonitoringCameraModel> listed = m_list.camera(step.channelId);
        // New spies for each step, so their counts start at zero.
        QSignalSpy inserted(&m_list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
        m_list.addCamera(Camera(step.channelId, step.name));
        EXPECT_EQ(Names(), step.names) << step.name;
        if (step.announcedRow >= 0) {
            ASSERT_EQ(inserted.size(), 1) << step.name;
            EXPECT_EQ(inserted.at(0).at(1).toInt(), step.announcedRow) << step.name;
            EXPECT_TRUE(changed.isEmpty()) << step.name;
        } else {
            EXPECT_TRUE(inserted.isEmpty()) << step.name;
            ASSERT_EQ(changed.size(), 1) << step.name;
            EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2) << step.name;
            EXPECT_TRUE(listed.isNull()) << step.name; // the replaced camera is gone
        }
    }
}

TEST_F(HealthMonitoringCameraListModelTest, RemovalsTakeTheChannelsRow)
{
    // The temporary byte array lives until the end of the full expression, long enough for Camera
    // to copy the name. The rows end up as channels 1, 3, 5.
    for (int channel : {5, 1, 3})
        m_list.addCamera(Camera(channel, QByteArray::number(channel).constData()));
    QSignalSpy removed(&m_list, &QAbstractItemModel::rowsRemoved);
    // A channel that is not listed is ignored without a signal.
    m_list.removeCamera(4);
    EXPECT_TRUE(removed.isEmpty());
    QPointer<HealthMonitoringCameraModel> three = m_list.camera(3);
    m_list.removeCamera(3);
    ASSERT_EQ(removed.size(), 1);
    // Channel 3 stood at row 1, between 1 and 5, although it was added last.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    // Removal destroys the camera, so pointers obtained from camera() must not be kept across it.
    EXPECT_TRUE(three.isNull());
    EXPECT_EQ(Names(), QStringList({"1", "5"}));

    QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
    // The status is changed on the camera itself; updateCamera then tells the views. The call for
    // the unknown channel 4 adds no signal, which leaves one in total.
    m_list.camera(5)->setStatus(true);
    m_list.updateCamera(5);
    m_list.updateCamera(4);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);

    QPointer<HealthMonitoringCameraModel> one = m_list.camera(1);
    m_list.clear();
    EXPECT_EQ(m_list.rowCount(), 0);
    // Clearing destroys the cameras as well as removing their rows.
    EXPECT_TRUE(one.isNull());
}

TEST_F(HealthMonitoringCameraListModelTest, TheProxySortsByChannel)
{
    HealthMonitoringCameraListSortFilterProxyModel proxy;
    proxy.setSourceModel(&m_list);
    // Declared after the proxy so that it is destroyed before it.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int channel : {10, 2, 1})
        m_list.addCamera(Camera(channel, QByteArray::number(channel).constData()));
    // Descending comes first because the list already holds its rows in ascending order, where an
    // ascending result alone would not show that the proxy sorts.
    proxy.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(Column(proxy, HealthMonitoringCameraListModel::CameraNameRole), QStringList({"10", "2", "1"}));
    proxy.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(proxy, HealthMonitoringCameraListModel::CameraNameRole), QStringList({"1", "2", "10"}));
}

// A new card's cameras arrive in one reset, in channel order.
TEST_F(HealthMonitoringCameraListModelTest, AFillInOneReset)
{
    QSignalSpy resets(&m_list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m_list, &QAbstractItemModel::rowsInserted);
    // From here until endReset the list sends no row signals of its own, while adding and removing
    // work as usual.
    m_list.beginReset();
    m_list.addCamera(Camera(10, "ten"));
    m_list.addCamera(Camera(1, "one"));
    m_list.addCamera(Camera(2, "two"));
    // Removing inside the reset acts at once on the rows gathered so far: 1, 2, 10 become 1, 10.
    m_list.removeCamera(2);
    m_list.endReset();
    EXPECT_EQ(resets.size(), 1);
    // A row signal inside a reset would make views count the same camera twice, once from the
    // signal and once on rereading the model.
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("one"), QStringLiteral("ten")}));
}

} // namespace
