#include "QuillApp/CommandLine.h"

#include "Platform/MainBundle.h"
#include "QuillApp/PlatformPlugins.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// What a mistyped command line exits with, as command-line programs do.
constexpr int kUsageStatus = 2;

// The options QApplication reads itself, with whether a value follows. Qt takes each with one dash or two; the three
// marked also as "-name=value". A value never begins with a dash (a word there is an option the user meant on its
// own, as in "-platform --version"), but a window geometry's, whose offsets may be negative ("-geometry -0-0").
struct QtOption {
    const char* name;
    bool takesValue;
    bool takesJoinedValue;
    bool valueMayBeginWithDash = false;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true, false},       {"platformpluginpath", true, false},
    {"platformtheme", true, false},  {"plugin", true, false},
    {"display", true, false},        {"name", true, false},
    {"visual", true, false},         {"qwindowgeometry", true, false, true},
    {"geometry", true, false, true}, {"qwindowtitle", true, false},
    {"title", true, false},          {"qwindowicon", true, false},
    {"icon", true, false},           {"session", true, false},
    {"style", true, true},           {"stylesheet", true, true},
    {"qmljsdebugger", true, true},   {"reverse", false, false},
    {"widgetcount", false, false},   {"sync", false, false},
    {"nograb", false, false},        {"dograb", false, false},
    {"testability", false, false},
};

// What the command line asked of Qt that is checked before Qt reads it.
struct QtRequests {
    QString valueMissing;            // a Qt option that takes a value but has none
    std::optional<QString> platform; // the value of -platform, empty too, when given
    QString platformPluginPath;      // the value of -platformpluginpath, when given
};

// The command line without Qt's own options (and their values); the values of -platform and -display go to `chosen`.
// A Qt option that takes a value but ends the command line without one, or is followed by a word that can be no value
// of it, goes to the requests' `valueMissing`.
QStringList withoutQtOptions(const QStringList& arguments, DisplayChoice* chosen, QtRequests* requests = nullptr)
{
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program's own path and words that are no option are not Qt's.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            rest.append(argument);
            continue;
        }
        const QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QtOption* found = nullptr;
        QString value;
        for (const QtOption& option : kQtOptions) {
            const QLatin1String name(option.name);
            if (word == name && option.takesValue
                && (i + 1 == arguments.size()
                    || (!option.valueMayBeginWithDash && arguments.at(i + 1).startsWith(QLatin1Char('-'))))) {
                if (requests)
                    requests->valueMissing = argument;
                found = &option;
                break;
            }
            if (word == name) {
                found = &option;
                if (option.takesValue)
                    value = arguments.at(++i);
                break;
            }
            if (option.takesJoinedValue && word.startsWith(name + QLatin1Char('='))) {
                found = &option;
                value = word.mid(name.size() + 1);
                break;
            }
        }
        if (!found) {
            rest.append(argument);
            continue;
        }
        if (requests && qstrcmp(found->name, "platform") == 0)
            requests->platform = value;
        else if (requests && qstrcmp(found->name, "platformpluginpath") == 0)
            requests->platformPluginPath = value;
        if (chosen && qstrcmp(found->name, "platform") == 0)
            chosen->platform = value;
        else if (chosen && qstrcmp(found->name, "display") == 0)
            chosen->display = value;
    }
    return rest;
}

// A word of one dash and several letters is read as short options side by side ("-hv"). One that is not (a long
// option given one dash, as in "-version") is named whole, with the option it may have meant; the answer when there is
// such a word.
std::optional<QString> singleDashMistake(const QStringList& words, const QList<QCommandLineOption>& options)
{
    QString shortNames;
    QStringList longNames;
    for (const QCommandLineOption& option : options) {
        for (const QString& name : option.names()) {
            if (name.size() == 1)
                shortNames.append(name);
            else
                longNames.append(name);
        }
    }
    for (const QString& word : words) {
        if (word == QLatin1String("--"))
            break;
        if (word.size() <= 2 || !word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1String("--")))
            continue;
        const QString letters = word.mid(1);
        if (std::all_of(letters.cbegin(), letters.cend(), [&shortNames](QChar c) { return shortNames.contains(c); }))
            continue;
        QString problem = QStringLiteral("Unknown option '%1'.").arg(word);
        if (longNames.contains(letters))
            problem += QStringLiteral(" Did you mean '--%1'?").arg(letters);
        return problem;
    }
    return std::nullopt;
}

} // namespace

DisplayChoice displayChoice(const QStringList& arguments)
{
    DisplayChoice chosen;
    withoutQtOptions(arguments, &chosen);
    return chosen;
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

std::optional<CommandLineAnswer> answerCommandLine(const QStringList& arguments)
{
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quillmarsh") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Moves files into your favourite folders by drag and drop, from a tray icon and a floating "
                       "panel of tiles.\nQt's standard options (such as -platform and -display) are taken too.\n"
                       "See the quillmarsh(1) manual page for the environment variables and the files it reads."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // Read by the launch, which logs it; not for users.
    QCommandLineOption uiTest(QStringLiteral("uitest"));
    uiTest.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(uiTest);

    const auto refusal = [&program](const QString& problem) {
        return CommandLineAnswer{
            kUsageStatus, {}, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, problem)};
    };
    QtRequests asked;
    const QStringList ours = withoutQtOptions(arguments, nullptr, &asked);
    if (!asked.valueMissing.isEmpty())
        return refusal(QStringLiteral("Missing value after '%1'.").arg(asked.valueMissing));
    if (const std::optional<QString> mistake = singleDashMistake(ours.mid(1), {help, version}))
        return refusal(*mistake);
    if (!parser.parse(ours))
        return refusal(parser.errorText());
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), program);
        return CommandLineAnswer{0, text, {}};
    }
    if (parser.isSet(version))
        return CommandLineAnswer{0,
                                 QStringLiteral("%1 %2\n%3\n")
                                     .arg(bundleInfoValue(QStringLiteral("CFBundleName")), releaseVersion(),
                                          bundleInfoValue(QStringLiteral("NSHumanReadableCopyright"))),
                                 {}};
    // The program opens no files: a word on its command line is a mistake (a "help" meant as "--help").
    if (const QStringList words = parser.positionalArguments(); !words.isEmpty())
        return refusal(QStringLiteral("Unexpected argument '%1'.").arg(words.first()));
    // Qt ends the program with an abort where no plugin answers to the name: the name is checked before Qt reads it.
    if (asked.platform) {
        const QString pluginPath = asked.platformPluginPath.isEmpty()
                                       ? qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                                       : asked.platformPluginPath;
        const QStringList available = platformPluginNames(pluginPath);
        if (!namesAvailablePlatform(*asked.platform, available))
            return refusal(QStringLiteral("No platform plugin '%1' for '-platform'. The platforms available are: %2.")
                               .arg(*asked.platform, available.isEmpty() ? QStringLiteral("none")
                                                                         : available.join(QLatin1String(", "))));
    }
    return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char** argv)
{
    const std::optional<CommandLineAnswer> answer = answerCommandLine(commandLineArguments(argc, argv));
    if (!answer)
        return std::nullopt;
    std::fputs(answer->standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(answer->standardError.toLocal8Bit().constData(), stderr);
    return answer->exitStatus;
}
