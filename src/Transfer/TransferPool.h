#pragma once

class QThreadPool;

// The bounded pool transfer runs execute on. When the application is about to quit, the runs still going stop at
// their next chunk (their partial copies removed, every source kept) and the pool is waited for, so quitting never
// hangs on a long copy and never ends the process under a running copy.
namespace TransferPool {
QThreadPool* pool();
// The threads that copy the small files of a run side by side while the run gathers the next ones and waits for
// them. Apart from pool(), so that runs waiting for helpers never keep the helpers from starting.
QThreadPool* helpers();
// True once the application is quitting; a run checks it between chunks and items.
bool isStopping();
// Stops the runs and waits for them (also done on QCoreApplication::aboutToQuit).
void stopAndWait();
} // namespace TransferPool
