// An operator's first hour with the real program, steps 1 to 5, in order on
// one data folder: the tests of this suite share one viewer and run in the
// order written (the program runs them in one process, see CMakeLists.txt).
// A step whose predecessor did not finish is skipped.

#include "ViewerSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace CorvaneTest {
namespace {

constexpr const char* kAdminPassword = "Harbor#Light73";

class OperatorFirstHour : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_viewer = std::make_unique<ViewerSession>("first-hour"); }
    static void TearDownTestSuite() { s_viewer.reset(); }

    // Steps finished so far; a step needs all before it.
    static int s_done;
    static std::unique_ptr<ViewerSession> s_viewer;

    void needStep(int step)
    {
        if (s_done < step)
            GTEST_SKIP() << "step " << step << " did not finish";
    }
};

int OperatorFirstHour::s_done = 0;
std::unique_ptr<ViewerSession> OperatorFirstHour::s_viewer;

// 1: the end-user agreement, the administrator's password on the first-run
// screen, the login; the monitoring view shows.
TEST_F(OperatorFirstHour, Step1_AgreementFirstRunPasswordAndLogin)
{
    ViewerSession& viewer = *s_viewer;
    ASSERT_TRUE(viewer.start()) << viewer.error() << viewer.logTail();
    ASSERT_TRUE(viewer.acceptAgreement()) << viewer.error();
    ASSERT_TRUE(viewer.setFirstRunPassword(kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("login")) << viewer.error();
    ASSERT_TRUE(viewer.screenshot("login")) << viewer.error();
    ASSERT_TRUE(viewer.submitLogin("admin", kAdminPassword)) << viewer.error();
    ASSERT_TRUE(viewer.waitForView("monitoring")) << viewer.error() << " login error: "
                                                  << viewer.waitForLoginError(std::chrono::seconds(1)).toStdString();
    ASSERT_TRUE(viewer.screenshot("monitoring")) << viewer.error();
    s_done = 1;
}

// 2: the manual registration screen registers the emulator camera and a
// 4-channel emulator recorder by address; both appear connected in the
// resource tree.
TEST_F(OperatorFirstHour, Step2_RegisterCameraAndRecorderByAddress)
{
    needStep(1);
    GTEST_SKIP() << "not written yet";
}

// 3: a new layout with the camera and the recorder's four channels dragged
// onto the grid; each tile shows the moving pattern.
TEST_F(OperatorFirstHour, Step3_LayoutWithFiveLiveTiles)
{
    needStep(2);
    GTEST_SKIP() << "not written yet";
}

// 4: the layout saved, the program closed with exit code 0 and started
// again: after the login the same layout and tiles come back live.
TEST_F(OperatorFirstHour, Step4_SavedLayoutComesBackAfterRestart)
{
    needStep(3);
    GTEST_SKIP() << "not written yet";
}

// 5: the camera's stream drops: its tile shows the status overlay, and live
// video again when the stream returns.
TEST_F(OperatorFirstHour, Step5_StreamDropShowsOverlayThenRecovers)
{
    needStep(4);
    GTEST_SKIP() << "not written yet";
}

} // namespace
} // namespace CorvaneTest
