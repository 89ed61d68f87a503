#pragma once

#include <QString>

// Plays the program's short sounds by resource name ("Chime.mp3", "Error.wav").
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& name) = 0;
};
