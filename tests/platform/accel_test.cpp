// Accelerator tables made at run time and freed during the program's exit by
// a static object, as the workbench's application object frees its tables.
#include "platform/accel.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

TEST(AcceleratorTables, AStaticObjectMadeBeforeTheFirstTableFreesItDuringTheExit)
{
    if (std::getenv("QUILLON_ACCEL_EXIT_CHILD")) {
        // Made before the layer first keeps a table, so destroyed after
        // whatever the layer made for it.
        static struct Holder {
            HACCEL table = nullptr;
            ~Holder()
            {
                std::printf("freed %d\n", DestroyAcceleratorTable(table));
                std::fflush(stdout);
            }
        } holder;
        ACCEL entry;
        entry.key = 'A';
        entry.cmd = 100;
        holder.table = CreateAcceleratorTable(&entry, 1);
        ASSERT_NE(holder.table, nullptr);
        return;
    }
    // A program of its own, where no table was made before the holder.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_ACCEL_EXIT_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=AcceleratorTables.AStaticObjectMadeBeforeTheFirstTableFreesItDuringTheExit"});
    ASSERT_TRUE(child.waitForFinished(30000));
    const std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out << child.readAllStandardError().toStdString();
    EXPECT_NE(out.find("freed 1"), std::string::npos) << out;
}
