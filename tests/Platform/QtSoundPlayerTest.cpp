/*
 * Checks a sound player through what it leaves behind: the source URL of the effect kept for a
 * name, and the lines it adds to the log. Replacing hasAudioOutput fixes the answer about a
 * device, so those cases run alike on machines with and without one. Log lines are counted before
 * and after, because earlier tests in the same process may have logged the same text.
 */
#include "Platform/QtSoundPlayer.h"
#include "Platform/LogStore.h"

#include "support/LogLines.h"
#include <QFile>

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
        // Bytes 0 to 3 must be RIFF and bytes 8 to 11 WAVE, so the content decides: Chime.mp3
        // passes only as wave data, whatever its suffix.
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << name;
    }
}

TEST(QtSoundPlayer, WithoutAudioOutputPlaysNothingAndSaysSoOnce)
{
    QtSoundPlayer player(kModule);
    player.hasAudioOutput = [] { return false; };
    const int before = noOutputLines();
    player.play(QStringLiteral("Chime.mp3"));
    player.play(QStringLiteral("Error.wav"));
    // Two plays add one line. A new player in a later test adds its own, so the limit holds per
    // player, not per process.
    EXPECT_EQ(noOutputLines(), before + 1);
}

TEST(QtSoundPlayer, WithOutputABundledSoundGetsItsEffectAndAnUnknownNameNone)
{
    QtSoundPlayer player(kModule);
    player.hasAudioOutput = [] { return true; };
    player.play(QStringLiteral("Missing.wav"));
    player.play(QStringLiteral("Chime.mp3")); // whatever the device does, the call returns at once
    EXPECT_EQ(player.effectSource(QStringLiteral("Chime.mp3")), QUrl(QStringLiteral("qrc:/sounds/Chime.mp3")));
    EXPECT_TRUE(player.effectSource(QStringLiteral("Missing.wav")).isEmpty());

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
    shipped.hasAudioOutput();
    EXPECT_EQ(logLinesStartingWith(missingLine), before);

    QtSoundPlayer stray(QStringLiteral("/nonexistent/libquillmarsh-sound.so"));
    const int silentBefore = noOutputLines();
    stray.play(QStringLiteral("Chime.mp3"));
    stray.play(QStringLiteral("Chime.mp3"));
    // The count taken before the shipped player still serves, as that player added no such line.
    EXPECT_EQ(logLinesStartingWith(missingLine), before + 1);
    EXPECT_EQ(noOutputLines(), silentBefore + 1);
    EXPECT_TRUE(stray.effectSource(QStringLiteral("Chime.mp3")).isEmpty());
}

} // namespace
