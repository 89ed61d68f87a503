#pragma once

#include "Platform/Sound.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class SoundEffects;

// Plays the bundled sounds (":/sounds/<name>", WAV data whatever the name's extension) on the GUI thread, through
// the sound back-end module loaded when the first sound plays. Without an audio output, or without the module, it
// plays nothing and says so in one log line; a name with no sound plays nothing.
class QtSoundPlayer final : public SoundPlayer {
public:
    // The program's own module, by default.
    explicit QtSoundPlayer(QString modulePath = defaultModulePath());
    ~QtSoundPlayer() override;

    static QString defaultModulePath();
    // The module of the program in `programDir`: beside it in a build, in the library folder where it is installed.
    // The path beside it when neither exists.
    static QString modulePathFor(const QString& programDir);

    void play(const QString& name) override;

    // The source played for `name` by an earlier play(); empty when none was (no audio output, or no such sound).
    QUrl effectSource(const QString& name) const;

    // Whether an audio output exists (replaceable for tests); by default the back end's answer, false without one.
    std::function<bool()> hasAudioOutput;

private:
    SoundEffects* effects();

    QString m_modulePath;
    std::unique_ptr<SoundEffects> m_effects;
    bool m_loadTried = false;
    QHash<QString, QUrl> m_sources;
    bool m_toldNoOutput = false;
};
