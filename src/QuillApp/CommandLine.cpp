#include "QuillApp/CommandLine.h"

#include "Platform/MainBundle.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

// What a mistyped command line exits with, as command-line programs do.
constexpr int kUsageStatus = 2;

} // namespace

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments)
{
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quillmarsh") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Moves files into your favourite folders by drag and drop, from a tray icon and a floating "
                       "panel of tiles.\nSee the quillmarsh(1) manual page for the environment variables and the "
                       "files it reads."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // Read by the launch, which logs it; not for users.
    QCommandLineOption uiTest(QStringLiteral("uitest"));
    uiTest.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(uiTest);

    if (!parser.parse(arguments))
        return CommandLineAnswer{
            kUsageStatus,
            {},
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, parser.errorText())};
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), program);
        return CommandLineAnswer{0, text, {}};
    }
    if (parser.isSet(version))
        return CommandLineAnswer{0,
                                 QStringLiteral("%1 %2\n%3\n")
                                     .arg(bundleInfoValue(QStringLiteral("CFBundleName")),
                                          bundleInfoValue(QStringLiteral("CFBundleShortVersionString")),
                                          bundleInfoValue(QStringLiteral("NSHumanReadableCopyright"))),
                                 {}};
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<CommandLineAnswer> answer = answerCommandLine(arguments);
    if (!answer)
        return std::nullopt;
    std::fputs(answer->standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(answer->standardError.toLocal8Bit().constData(), stderr);
    return answer->exitStatus;
}
