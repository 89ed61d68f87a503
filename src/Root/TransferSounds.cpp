/*
 * Connects the soundDue signal of each job to one play() slot. Following a list hooks its present
 * jobs, then walks the whole list again at each change, which is how later jobs are picked up.
 */
#include "Root/TransferSounds.h"

#include "Model/Settings.h"
#include "Platform/PlatformServices.h"
#include "Transfer/TransferJobs.h"
#include "Transfer/TransferWorker.h"

namespace {

// The sound for a result, or an empty name for none.
QString soundFor(TransferWorkerResult result)
{
    switch (result) {
    case TransferWorkerResult::None:
        return {};
    case TransferWorkerResult::Done:
        return QStringLiteral("Chime.mp3");
    // Any result not named above, including one added to the enum later, gets the error sound.
    default:
        return QStringLiteral("Error.wav");
    }
}

} // namespace

void TransferSounds::follow(const TransferJobs* jobs)
{
    followAll(jobs);
    connect(jobs, &TransferJobs::transferWorkersChanged, this, [this, jobs] { followAll(jobs); });
}

void TransferSounds::followAll(const TransferJobs* jobs)
{
    for (const TransferWorker* job : jobs->transferWorkers())
        follow(job);
}

// Qt::UniqueConnection recognises a repeated connection only for a member function slot; with a
// lambda here the repeated walks could not be told apart.
void TransferSounds::follow(const TransferWorker* job)
{
    // Once per job, however often the list announces a change.
    connect(job, &TransferWorker::soundDue, this, &TransferSounds::play, Qt::UniqueConnection);
}

void TransferSounds::play(TransferWorkerResult result)
{
    if (!Settings::playSounds.read())
        return;
    const QString name = soundFor(result);
    if (name.isEmpty())
        return;
    if (const auto player = platform().sound)
        player->play(name);
}

#include "moc_TransferSounds.cpp"
