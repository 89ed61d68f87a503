#include "Platform/LogStore.h"
#include "Platform/QtSoundPlayer.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

int noOutputLines()
{
    int n = 0;
    for (const auto& entry : LogStore::shared().entries())
        n += entry.message == QLatin1String("No audio output: sounds are not played");
    return n;
}

TEST(QtSoundPlayer, BundlesBothSoundsAsWaveData)
{
    for (const char* name : {":/sounds/Chime.mp3", ":/sounds/Error.wav"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << name;
    }
}

TEST(QtSoundPlayer, WithoutAudioOutputPlaysNothingAndSaysSoOnce)
{
    QtSoundPlayer player;
    player.hasAudioOutput = [] { return false; };
    const int before = noOutputLines();
    player.play(QStringLiteral("Chime.mp3"));
    player.play(QStringLiteral("Error.wav"));
    EXPECT_EQ(noOutputLines(), before + 1);
}

TEST(QtSoundPlayer, WithOutputABundledSoundGetsItsEffectAndAnUnknownNameNone)
{
    QtSoundPlayer player;
    player.hasAudioOutput = [] { return true; };
    player.play(QStringLiteral("Missing.wav"));
    player.play(QStringLiteral("Chime.mp3")); // whatever the device does, the call returns at once
    EXPECT_EQ(player.effectSource(QStringLiteral("Chime.mp3")), QUrl(QStringLiteral("qrc:/sounds/Chime.mp3")));
    EXPECT_TRUE(player.effectSource(QStringLiteral("Missing.wav")).isEmpty());

    QtSoundPlayer silent;
    silent.hasAudioOutput = [] { return false; };
    silent.play(QStringLiteral("Chime.mp3"));
    EXPECT_TRUE(silent.effectSource(QStringLiteral("Chime.mp3")).isEmpty());
}

} // namespace
