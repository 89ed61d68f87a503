#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Without any display the program says so and exits, rather than aborting inside the toolkit.
TEST(ProgramStart, WithoutADisplayExitsWithAClearMessage)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILL_BINARY), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("no display was found"));
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

} // namespace
