#include "Transfer/TransferRun.h"

#include "Services/Logger.h"
#include "Transfer/TransferPaths.h"
#include "Transfer/TransferPool.h"

#include <QtConcurrent/QtConcurrentRun>

#include <memory>

#include <sys/stat.h>

using namespace TransferPaths;

namespace {

// A window's files and bytes are bounded, so that a window of many small files is handed over (and the progress kept
// back shown) in small steps.
constexpr std::size_t kWindowFiles = 128;
constexpr qint64 kWindowBytes = 32 * 1024 * 1024;

} // namespace

bool TransferRun::joinsWindow(const Pending& p)
{
    // The system's own calls are safe from any thread; a digest's messages go straight to the log.
    return m_helpers && S_ISREG(p.ownMode) && isKnownFolder(parentPath(p.destPath));
}

void TransferRun::addToWindow(Pending p)
{
    if (m_gathering && !p.recorded
        && (m_gathering->files == kWindowFiles || m_gathering->bytes + p.item->size > kWindowBytes))
        startWindow();
    if (!m_gathering)
        m_gathering = std::make_unique<Window>();
    if (!p.recorded) {
        ++m_gathering->files;
        m_gathering->bytes += p.item->size;
    }
    m_gathering->items.push_back(std::move(p));
}

void TransferRun::startWindow()
{
    if (!m_gathering)
        return;
    std::unique_ptr<Window> window = std::move(m_gathering);
    if (window->files > 0) {
        const bool durable = m_state.move;
        // The items stay where they are until the copies are waited for: the window is not changed meanwhile.
        Window* w = window.get();
        for (Pending& p : w->items)
            p.deferred.gate = &w->gate;
        w->copies = QtConcurrent::run(TransferPool::helpers(), [this, durable, w] {
            for (Pending& p : w->items) {
                if (!p.recorded)
                    p.entry.copyResult = copyItem(*p.item, {p.sourcePath, p.destPath, p.entry.name, true}, durable,
                                                  p.ownMode, &p.record, &p.deferred);
            }
        });
    }
    m_windows.push_back(std::move(window));
    if (m_windows.size() == 1)
        openOldestGate();
    finishWindows(kWindowsUnderWay);
}

void TransferRun::openOldestGate()
{
    if (m_windows.empty())
        return;
    Window& window = *m_windows.front();
    QMutexLocker lock(&window.gate.mutex);
    for (Pending& p : window.items) {
        for (auto& fn : p.deferred.posts)
            post(std::move(fn));
        p.deferred.posts.clear();
    }
    window.gate.open = true;
}

void TransferRun::finishWindows(std::size_t keep)
{
    while (m_windows.size() > keep) {
        const std::unique_ptr<Window> window = std::move(m_windows.front());
        m_windows.pop_front();
        window->copies.waitForFinished();
        for (Pending& p : window->items) {
            if (p.recorded) {
                m_report->entries.append(std::move(p.entry));
                continue;
            }
            for (const QString& message : std::as_const(p.deferred.messages))
                Logger::log(message);
            for (auto& fn : p.deferred.posts) // none once the gate opened; kept for a window never opened
                post(std::move(fn));
            p.deferred = {};
            finishItem(p);
        }
        openOldestGate();
    }
}

void TransferRun::handOverWindows()
{
    if (m_windows.empty() && !m_gathering)
        return;
    startWindow();
    finishWindows();
}
