#pragma once

#include "Platform/Sound.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

class QSoundEffect;

// Plays the bundled sounds (":/sounds/<name>", WAV data whatever the name's extension) with QSoundEffect, on the
// GUI thread. Without an audio output it plays nothing and says so in one log line; a name with no sound plays
// nothing.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void play(const QString& name) override;

    // The source of the effect made for `name` by an earlier play(); empty when none was made (no audio output, or
    // no such sound).
    QUrl effectSource(const QString& name) const;

    // Whether an audio output exists (replaceable for tests).
    std::function<bool()> hasAudioOutput;

private:
    QHash<QString, QSoundEffect*> m_effects;
    bool m_toldNoOutput = false;
};
