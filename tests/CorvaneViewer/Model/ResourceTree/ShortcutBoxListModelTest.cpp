// The shortcut box rows and in-use table against the stored INI content,
// both stored forms, and saving.

#include <ShortcutBoxListModel.h>

#include <Settings/QLocalSettings.h>

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int> RowsInUse(const ShortcutBoxListModel& model)
{
    std::vector<int> out;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row), ShortcutBoxListModel::InUseRole).toBool())
            out.push_back(model.data(model.index(row), ShortcutBoxListModel::MenuEnumRole).toInt());
    return out;
}

std::vector<int> TableInUse(const ShortcutBoxListModel& model)
{
    std::vector<int> out;
    const QList<bool> table = model.getData();
    for (int i = 0; i < table.size(); ++i)
        if (table.at(i))
            out.push_back(i);
    return out;
}

class ShortcutBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("viewer_settings.ini"));
    }

    void Store(const QString& iniBody)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(iniBody.toUtf8());
    }

    std::unique_ptr<ShortcutBoxListModel> Load()
    {
        m_settings = std::make_unique<Corvane::QLocalSettings>(m_path, QSettings::IniFormat, nullptr,
                                                               m_dir.filePath(QStringLiteral("machine-id")));
        auto model = std::make_unique<ShortcutBoxListModel>(m_settings.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Corvane::QLocalSettings> m_settings;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(ShortcutBoxTest, StoredContentTable)
{
    struct Case
    {
        const char* ini; // the body of viewer_settings.ini
        std::vector<int> rowsInUse;
        std::vector<int> tableInUse;
    };
    const std::vector<Case> cases = {
        // First start: defaults, the searches off.
        {"", {0, 14, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 4, 5, 6, 7, 8, 9, 10, 11, 14}},
        // Current form: the values in use.
        {"[Shortcut]\nShortcutUse=4, 8, 14\n", {14, 4, 8}, {4, 8, 14}},
        // Older form: one flag per menu value; Masking always in use.
        {"[Shortcut]\nShortcutUse=true, false, true, false, true\n", {0, 2, 14, 4}, {0, 2, 4, 14}},
        // All values below 3 read as the older form.
        {"[Shortcut]\nShortcutUse=1, 2\n", {0, 1, 14}, {0, 1, 14}},
        // Text search and health check never come back.
        {"[Shortcut]\nShortcutUse=12, 13, 5\n", {14, 5}, {5, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        Store(QString::fromUtf8(c.ini));
        auto model = Load();
        EXPECT_EQ(model->rowCount(), 13);
        EXPECT_EQ(RowsInUse(*model), c.rowsInUse);
        EXPECT_EQ(model->getData().size(), 15);
        EXPECT_EQ(TableInUse(*model), c.tableInUse);
        m_tester.reset();
    }
}

TEST_F(ShortcutBoxTest, EditsReachTheTableOnlyWhenSavedAndMaskingComesBack)
{
    Store(QStringLiteral("[Shortcut]\nShortcutUse=4, 8, 14\n"));
    auto model = Load();
    // Row 0 is Search.
    EXPECT_TRUE(model->setData(model->index(0), true, ShortcutBoxListModel::InUseRole));
    EXPECT_FALSE(model->setData(model->index(13), true, ShortcutBoxListModel::InUseRole));
    EXPECT_FALSE(model->setData(model->index(0), true));
    EXPECT_TRUE(model->data(model->index(0), ShortcutBoxListModel::InUseRole).toBool());
    EXPECT_FALSE(model->getData().at(0));
    // Masking (row 4) cleared.
    model->setData(model->index(4), false, ShortcutBoxListModel::InUseRole);
    model->saveShortcutSetting();
    EXPECT_EQ(TableInUse(*model), (std::vector<int>{0, 4, 8}));
    QSettings stored(m_path, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("Shortcut/ShortcutUse")).toStringList(),
              (QStringList{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")}));
    model->loadShortcutSetting();
    EXPECT_EQ(TableInUse(*model), (std::vector<int>{0, 4, 8, 14}));
}

} // namespace
