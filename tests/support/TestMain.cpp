#include "PulseAudioServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test executable gets one QCoreApplication so that Qt classes that
// need an application object (timers, SQL drivers, settings) work in tests.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    CorvaneTest::KeepOffTheSessionBus();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("CorvaneTests");
    QCoreApplication::setApplicationName("CorvaneTests");
    return CorvaneTest::PulseAudioServer::finishProcess(CorvaneTest::TestRunExitCode(RUN_ALL_TESTS()));
}
