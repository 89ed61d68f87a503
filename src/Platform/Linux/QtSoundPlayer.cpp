/*
 * Plays named resource sounds through a back end loaded on first need. play() asks hasAudioOutput,
 * whose default loads the module through effects(), then passes the sound's qrc URL to the back
 * end. Loading is tried once per player, and m_effects stays null if it fails.
 */
#include "Platform/Linux/QtSoundPlayer.h"

#include "Platform/InstallLayout.h"
#include "Platform/LogStore.h"
#include "Platform/SoundEffects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

// The lambda merely captures `this` here. It reads m_modulePath when it is called, after that
// member has been initialized.
QtSoundPlayer::QtSoundPlayer(QString modulePath)
    : hasAudioOutput([this] {
          SoundEffects* backEnd = effects();
          return backEnd && backEnd->hasAudioOutput();
      }),
      m_modulePath(std::move(modulePath))
{
}

QtSoundPlayer::~QtSoundPlayer() = default;

QString QtSoundPlayer::defaultModulePath()
{
    return modulePathFor(QCoreApplication::applicationDirPath());
}

QString QtSoundPlayer::modulePathFor(const QString& programDir)
{
    const QString fileName = QStringLiteral("/libquillmarsh-sound.so");
    const QString beside = programDir + fileName;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir::cleanPath(programDir + QLatin1Char('/') + soundModuleDirFromProgram() + fileName);
    return QFileInfo::exists(installed) ? installed : beside;
}

SoundEffects* QtSoundPlayer::effects()
{
    if (m_loadTried)
        return m_effects.get();
    // Set before the attempt, so a module that fails to load is neither tried nor logged again.
    m_loadTried = true;
    // The module stays loaded for the life of the process: its effects may still be playing.
    QLibrary module(m_modulePath);
    // resolve() loads the library if needed; null stands for a file that did not load as well as
    // for a missing symbol.
    const auto make = reinterpret_cast<MakeSoundEffects>(module.resolve(kMakeSoundEffectsSymbol));
    if (make)
        m_effects.reset(make());
    else
        LogStore::shared().append(QStringLiteral("Sound"),
                                  QStringLiteral("Sound back end not loaded: %1").arg(module.errorString()));
    return m_effects.get();
}

void QtSoundPlayer::play(const QString& name)
{
    if (!hasAudioOutput()) {
        // A module that did not load has said so already: one line tells why nothing plays.
        const bool moduleMissing = m_loadTried && !m_effects;
        if (!m_toldNoOutput && !moduleMissing) {
            m_toldNoOutput = true;
            LogStore::shared().append(QStringLiteral("Sound"),
                                      QStringLiteral("No audio output: sounds are not played"));
        }
        return;
    }
    const QString resource = QStringLiteral(":/sounds/") + name;
    if (!QFile::exists(resource))
        return;
    // Qt's file classes take ":/sounds/x" while a URL needs the scheme, so the result is
    // "qrc:/sounds/x".
    const QUrl source(QStringLiteral("qrc") + resource);
    // Recorded before the back end is fetched, so effectSource() answers even if a replaced
    // hasAudioOutput returns true and no module loads.
    m_sources.insert(name, source);
    if (SoundEffects* backEnd = effects())
        backEnd->play(source);
}

QUrl QtSoundPlayer::effectSource(const QString& name) const
{
    return m_sources.value(name);
}
