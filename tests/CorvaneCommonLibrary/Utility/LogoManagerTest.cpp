/*
 * Checks how LogoManager picks a custom logo from the "logo" folder under the shared documents
 * path. Each case gets a fresh temporary folder, fills it, and only then creates the manager.
 */
#include "Utility/LogoManager.h"
#include "Utility/PathUtility.h"

#include "../Support/ScopedEnv.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using Corvane::LogoManager;

namespace {

TEST(LogoManager, FirstImageOfTheLogoFolderReplacesTheProductLogo)
{
    struct Case
    {
        std::vector<const char*> files;
        bool custom;
    };
    const Case cases[] = {
        {{}, false},
        {{"logo.gif", "readme.txt"}, false},
        {{"our logo.PNG"}, true},
        {{"a.png", "b.jpg", "c.gif"}, true},
        {{"mark.svg"}, true},
    };
    for (const Case& c : cases) {
        CorvaneTest::TempDir dir;
        // Must be set before GetAppDocumentsPath is called, which builds its result from this
        // variable.
        CorvaneTest::ScopedEnv shared("public", dir.path().c_str());
        const QString folder = Corvane::GetAppDocumentsPath() + "/logo";
        // With no files the folder is not even created, so the first case covers a missing folder.
        if (!c.files.empty())
            QDir().mkpath(folder);
        for (const char* file : c.files)
            CorvaneTest::WriteFile((folder + "/" + file).toStdString(), "image");

        const LogoManager manager;
        SCOPED_TRACE(c.files.empty() ? "no folder" : c.files.front());
        EXPECT_EQ(manager.useCustomLogo(), c.custom);
        if (!c.custom) {
            EXPECT_TRUE(manager.customLogoPath().isEmpty());
            EXPECT_TRUE(manager.customLogoUrl().isEmpty());
            continue;
        }
        // The listing's first image, whichever of the accepted types it is.
        const QStringList images = QDir(folder).entryList(
            {"*.jpeg", "*.jpg", "*.png", "*.bmp", "*.svg"}, QDir::Files, QDir::Unsorted);
        // An unsorted listing follows the file system's order, so with a.png and b.jpg either may
        // be first. The expected name is therefore read from the same folder, not written down.
        EXPECT_EQ(manager.customLogoPath(), folder + "/" + images.first());
        EXPECT_EQ(manager.customLogoUrl().scheme(), "file");
        EXPECT_EQ(manager.customLogoUrl().toLocalFile(), manager.customLogoPath());
    }
}

} // namespace
