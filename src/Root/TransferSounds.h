#pragma once

#include "Transfer/TransferTypes.h"

#include <QObject>

class TransferJobs;
class TransferWorker;

// Plays a transfer job's closing sound when the job says it is due: "Chime.mp3" for Done, nothing for None and
// "Error.wav" for any other result, while the "playSounds" setting is on (read when the sound is due).
class TransferSounds : public QObject {
    Q_OBJECT
public:
    explicit TransferSounds(QObject* parent = nullptr) : QObject(parent) {}

    // Every job of the list, those in it now and those started later.
    void follow(const TransferJobs* jobs);
    // One job.
    void follow(const TransferWorker* job);

private:
    void play(TransferWorkerResult result);
    void followAll(const TransferJobs* jobs);
};
