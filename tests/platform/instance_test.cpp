// The single-instance lock and the termination signals.
#include "platform/instance.h"

#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

namespace {

std::string uniqueName()
{
    // The process id keeps test programs that run at the same time from claiming each other's
    // name.
    return "InstanceTest" + std::to_string(getpid());
}

TEST(SingleInstance, OnlyTheFirstClaimHoldsTheNameUntilItEnds)
{
    const std::string name = uniqueName();
    // Held by pointer so that reset() can end the claim while the refused second object still
    // exists.
    auto first = std::make_unique<platform::SingleInstance>();
    ASSERT_TRUE(first->claim(name));
    EXPECT_TRUE(first->owner());
    platform::SingleInstance second;
    EXPECT_FALSE(second.claim(name));
    EXPECT_FALSE(second.owner());
    first.reset();
    platform::SingleInstance third;
    EXPECT_TRUE(third.claim(name));
}

TEST(SingleInstance, BusNameIsPerUserAndValid)
{
    // The blank becomes an underscore and the user id follows the "u": id 1000 gives ".u1000.".
    const std::string bus = platform::SingleInstance::busName("Quillon V2");
    EXPECT_EQ(bus, "org.quillon.Instance.u" + std::to_string(getuid()) + ".Quillon_V2");
}

TEST(SingleInstance, HandOverWithoutARunningInstanceFails)
{
    EXPECT_FALSE(platform::SingleInstance::handOver("NobodyServes" + std::to_string(getpid()), {"/x"}, 2000));
}

TEST(TerminateSignal, RunsTheHandlerFromTheEventLoop)
{
    int received = 0;
    platform::onTerminateSignal([&](int sig) { received = sig; });
    // raise() returns only after the signal handler has run, so a value still at 0 shows that the
    // call was put off.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(received, 0);  // not inside the signal handler
    QElapsedTimer t;
    t.start();
    // The two-second limit turns a lost signal into a failed check instead of a hang.
    while (received == 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, SIGTERM);
    ::raise(SIGINT);
    // received still holds SIGTERM here, so the loop waits for SIGINT itself and not for a value
    // other than 0.
    t.restart();
    while (received != SIGINT && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, SIGINT);
}

}  // namespace
