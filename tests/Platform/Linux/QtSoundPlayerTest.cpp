/*
 * Checks the sound player without listening to it: most tests replace `hasAudioOutput` to fix what
 * the machine seems to have, then read the outcome from effectSource() and from the log. The log
 * is shared and not cleared here, so lines are counted before and after. The last test needs no
 * player and looks the module up in folder trees made for it.
 */
#include "Platform/Linux/QtSoundPlayer.h"
#include "Platform/InstallLayout.h"
#include "Platform/LogStore.h"

#include "support/LogLines.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int noOutputLines()
{
    return logLinesStartingWith(QStringLiteral("No audio output: sounds are not played"));
}

const QString kModule = QStringLiteral(QUILL_SOUND_MODULE);

TEST(QtSoundPlayer, BundlesBothSoundsAsWaveData)
{
    for (const char* name : {":/sounds/Chime.mp3", ":/sounds/Error.wav"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // A wave file starts with "RIFF", a four-byte size and "WAVE", 12 bytes in all. The chime
        // has to pass too, whatever its .mp3 suffix says.
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << name;
    }
}

TEST(QtSoundPlayer, WithoutAudioOutputPlaysNothingAndSaysSoOnce)
{
    QtSoundPlayer player(kModule);
    player.hasAudioOutput = [] { return false; };
    const int before = noOutputLines();
    // Two different names, so a line written once per sound would count two and fail.
    player.play(QStringLiteral("Chime.mp3"));
    player.play(QStringLiteral("Error.wav"));
    EXPECT_EQ(noOutputLines(), before + 1);
}

TEST(QtSoundPlayer, WithOutputABundledSoundGetsItsEffectAndAnUnknownNameNone)
{
    QtSoundPlayer player(kModule);
    player.hasAudioOutput = [] { return true; };
    // The unknown name goes first, to show that it does not keep the next sound from getting its
    // effect.
    player.play(QStringLiteral("Missing.wav"));
    player.play(QStringLiteral("Chime.mp3")); // whatever the device does, the call returns at once
    EXPECT_EQ(player.effectSource(QStringLiteral("Chime.mp3")), QUrl(QStringLiteral("qrc:/sounds/Chime.mp3")));
    EXPECT_TRUE(player.effectSource(QStringLiteral("Missing.wav")).isEmpty());

    // The same bundled sound without an output: no effect is made, so its source stays empty.
    QtSoundPlayer silent(kModule);
    silent.hasAudioOutput = [] { return false; };
    silent.play(QStringLiteral("Chime.mp3"));
    EXPECT_TRUE(silent.effectSource(QStringLiteral("Chime.mp3")).isEmpty());
}

TEST(QtSoundPlayer, LoadsTheBackEndModuleOnFirstUseAndWithoutItPlaysNothing)
{
    // The module answers whatever this machine has; what matters is that it loads and nothing is logged missing.
    const QString missingLine = QStringLiteral("Sound back end not loaded");
    const int before = logLinesStartingWith(missingLine);
    QtSoundPlayer shipped(kModule);
    // The answer is dropped on purpose; the call is made because it needs the module and so loads
    // it.
    shipped.hasAudioOutput();
    EXPECT_EQ(logLinesStartingWith(missingLine), before);

    QtSoundPlayer stray(QStringLiteral("/nonexistent/libquillmarsh-sound.so"));
    const int silentBefore = noOutputLines();
    stray.play(QStringLiteral("Chime.mp3"));
    stray.play(QStringLiteral("Chime.mp3"));
    // One line says why nothing plays: the module's absence, not a missing output as well.
    EXPECT_EQ(logLinesStartingWith(missingLine), before + 1);
    // `hasAudioOutput` is left as it is for this player, so its two plays go through the failed
    // load.
    EXPECT_EQ(noOutputLines(), silentBefore);
    EXPECT_TRUE(stray.effectSource(QStringLiteral("Chime.mp3")).isEmpty());
}

TEST(QtSoundPlayer, FindsTheModuleBesideABuiltProgramAndInTheLibraryFolderOfAnInstalledOne)
{
    const QString name = QStringLiteral("libquillmarsh-sound.so");
    // `beside` and `installed` say in which folders a module file is put, `expectInstalled` which
    // folder the answer must name.
    const struct {
        const char* layout;
        bool beside;
        bool installed;
        bool expectInstalled;
    } cases[] = {
        {"build", true, false, false},
        {"installed", false, true, true},
        {"both: the build's own wins", true, true, false},
        {"neither: the path beside, for the message", false, false, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        const QString programDir = root.filePath(QStringLiteral("prefix/bin"));
        // Cleaned because the paths are compared as text: a part such as "bin/../lib" would
        // otherwise differ from "lib".
        const QString moduleDir = QDir::cleanPath(programDir + QLatin1Char('/') + soundModuleDirFromProgram());
        ASSERT_TRUE(QDir().mkpath(programDir) && QDir().mkpath(moduleDir));
        // If the two folders were one, the cases could not be told apart; the next check keeps the
        // files made below inside the temporary prefix.
        ASSERT_NE(moduleDir, programDir);
        ASSERT_TRUE(moduleDir.startsWith(root.filePath(QStringLiteral("prefix/")))) << qPrintable(moduleDir);
        for (const auto& [wanted, dir] : {std::pair{c.beside, programDir}, std::pair{c.installed, moduleDir}}) {
            QFile f(dir + QLatin1Char('/') + name);
            // An unwanted file is never opened and so never created. A wanted one stays empty,
            // which is enough, as only its presence matters to the lookup.
            ASSERT_TRUE(!wanted || f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(QtSoundPlayer::modulePathFor(programDir),
                  (c.expectInstalled ? moduleDir : programDir) + QLatin1Char('/') + name)
            << c.layout;
    }
}

} // namespace
