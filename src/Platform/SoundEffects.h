#pragma once

#include <QUrl>

// The sound back end: plays short sounds through the desktop's audio output. It lives in a module of its own
// (QtSoundPlayer loads it when the first sound plays), so the audio libraries are not loaded at every launch.
class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    virtual bool hasAudioOutput() const = 0;
    // Plays `source` (a "qrc:" address of WAV data) and returns at once.
    virtual void play(const QUrl& source) = 0;
};

// The one function the module exports, by this name: a new back end, owned by the caller.
using MakeSoundEffects = SoundEffects* (*)();
inline constexpr const char* kMakeSoundEffectsSymbol = "quillmarshMakeSoundEffects";
