// The sound back-end module: Qt Multimedia's sound effects behind SoundEffects.
#include "Platform/SoundEffects.h"

#include <QAudioDevice>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>

#include <memory>

namespace {

// Keeps one QSoundEffect per source URL. The effects have no parent, so the map owns them and they
// last until the destructor; deleting one sooner would cut off its sound.
class QSoundEffects final : public SoundEffects {
public:
    ~QSoundEffects() override { qDeleteAll(m_effects); }

    bool hasAudioOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QUrl& source) override
    {
        QSoundEffect* effect = m_effects.value(source);
        if (!effect) {
            effect = new QSoundEffect();
            effect->setSource(source);
            m_effects.insert(source, effect);
        }
        effect->play();
    }

private:
    QHash<QUrl, QSoundEffect*> m_effects;
};

} // namespace

// C linkage keeps the symbol name unmangled, so it can be resolved by name. The caller owns the
// returned object.
extern "C" Q_DECL_EXPORT SoundEffects* quillmarshMakeSoundEffects()
{
    return new QSoundEffects();
}
