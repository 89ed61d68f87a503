#pragma once

#include "Transfer/TransferTypes.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// A file moved by renaming, as its progress shows it: all its bytes done at once.
struct MovedFile {
    int index;
    QString name;
    qint64 size;
};

// What a run tells its job. Called on the GUI thread only, through the job's publisher, in the order the run posted.
class TransferSink {
public:
    // The items of the job are gathered: `count` more items, `totalSize` bytes in all.
    virtual void applyGathered(qint64 count, qint64 totalSize) = 0;
    // The copy of item `index`, named `name`, has begun.
    virtual void beginFile(int index, const QString& name) = 0;
    // `bytes` more of item `index` are written; the speeds (bytes per second) are those of the last measuring window
    // of the item's copy and of the job's copies, which spans its files.
    virtual void applyChunk(int index, qint64 bytes, double fileSpeed, double jobSpeed) = 0;
    // Item `index` is complete; `speed` is its average in bytes per second.
    virtual void endFile(int index, double speed) = 0;
    // Renamed files, in item order: each begun, all its bytes done and ended at speed 0, as beginFile(), applyChunk()
    // and endFile() would show it.
    virtual void applyMoved(const std::vector<MovedFile>& files) = 0;
    // The run has ended with `result`; `raiseError` sets the application's transfer error flag; `refusal` says why a
    // job that ended Empty had nothing.
    virtual void applyFinish(TransferWorkerResult result, bool raiseError, SourceRefusal refusal) = 0;

protected:
    ~TransferSink() = default;
};
