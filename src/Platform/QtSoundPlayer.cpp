/*
 * Plays bundled sounds by name, making one QSoundEffect per name at its first play and keeping it
 * in `m_effects` for later ones.
 */
#include "Platform/QtSoundPlayer.h"

#include "Platform/LogStore.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() : hasAudioOutput([] { return !QMediaDevices::audioOutputs().isEmpty(); }) {}

QtSoundPlayer::~QtSoundPlayer()
{
    // The effects are made without a parent, so the hash is their owner.
    qDeleteAll(m_effects);
}

void QtSoundPlayer::play(const QString& name)
{
    if (!hasAudioOutput()) {
        if (!m_toldNoOutput) {
            // Not reset when an output appears, so the line is logged once per player.
            m_toldNoOutput = true;
            LogStore::shared().append(QStringLiteral("Sound"), QStringLiteral("No audio output: sounds are not played"));
        }
        return;
    }
    QSoundEffect* effect = m_effects.value(name);
    if (!effect) {
        const QString resource = QStringLiteral(":/sounds/") + name;
        // A missing sound is not remembered: each play of it looks again.
        if (!QFile::exists(resource))
            return;
        effect = new QSoundEffect();
        // QSoundEffect takes a URL, so ":/sounds/x" becomes "qrc:/sounds/x".
        effect->setSource(QUrl(QStringLiteral("qrc") + resource));
        m_effects.insert(name, effect);
    }
    effect->play();
}

QUrl QtSoundPlayer::effectSource(const QString& name) const
{
    const QSoundEffect* effect = m_effects.value(name);
    return effect ? effect->source() : QUrl();
}
