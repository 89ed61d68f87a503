// How responsive the GUI thread stays while a big copy runs: the control panel with four full tile sets stored and
// its transfer list open, a copy of 20,000 files of 4 KiB and one 1 GiB file started the way a drop on a folder tile
// starts it, five times, and a 10 ms timer on the GUI thread recording how late each tick fires. The same copy is
// timed with transfer_bench (no GUI) in the same run, in turns with the tile's, as the peer; an untimed run of it first
// reads the sources into the page cache, and each copy starts after a sync. Also prints the resident memory at idle and
// after the copy.
//
//   gui_latency TRANSFER_BENCH WORK_DIR [SMALL_FILES BIG_MIB]
// The workload is generated once in WORK_DIR (about 1.1 GiB; SMALL_FILES and BIG_MIB, 20000 and 1024 by default, make
// it smaller); destinations are emptied before every copy.
#include "GuiLateness.h"

#include "Core/Storage/TilesStorageService.h"
#include "Features/Grid/TileGrid.h"
#include "Features/Tiles/TileRendererRegistry.h"
#include "Model/Uuid.h"
#include "Platform/Linux/LinuxBookmarks.h"
#include "Platform/Paths/UrlText.h"
#include "Platform/PlatformServices.h"
#include "Root/AppState.h"
#include "Root/DataModel.h"
#include "Services/FolderTileRefresher.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferWorker.h"
#include "Views/Panel/PanelControlView.h"
#include "Views/Panel/PanelToolbarView.h"
#include "Views/Panel/TransferPopover.h"
#include "Views/Shared/QtDragLauncher.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kSmallSize = 4096;
constexpr int kTickMs = 10;
constexpr int kRounds = 5; // copies through the tile; the peer copies once more

bool writeFile(const QString& path, qint64 size, std::mt19937_64& random)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(qMin<qint64>(size, 1 << 20), Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        auto* words = reinterpret_cast<quint64*>(block.data());
        for (qsizetype i = 0; i < block.size() / 8; ++i)
            words[i] = random();
        if (file.write(block.constData(), qMin<qint64>(block.size(), size - written)) < 0)
            return false;
    }
    return true;
}

// WORK/source/small/f00000 ... (`smallFiles` of them) and WORK/source/big.bin (`bigMiB`), made once with a fixed seed
// for each size.
bool makeWorkload(const QString& source, int smallFiles, int bigMiB)
{
    const QString done = source + QStringLiteral("/.complete");
    const QByteArray size = QByteArray::number(smallFiles) + ' ' + QByteArray::number(bigMiB);
    if (QFile marker(done); marker.open(QIODevice::ReadOnly) && marker.readAll() == size)
        return true;
    QDir(source).removeRecursively();
    if (!QDir().mkpath(source + QStringLiteral("/small")))
        return false;
    std::mt19937_64 random(20261214);
    for (int i = 0; i < smallFiles; ++i)
        if (!writeFile(source + QStringLiteral("/small/f%1").arg(i, 5, 10, QLatin1Char('0')), kSmallSize, random))
            return false;
    if (!writeFile(source + QStringLiteral("/big.bin"), qint64(bigMiB) << 20, random))
        return false;
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly) && marker.write(size) == size.size();
}

// Empties the folder, which stays: a bookmark names a folder by its inode, and a folder made anew would make it stale
// (and the next job would store it again).
bool emptyFolder(const QString& path)
{
    const QDir folder(path);
    if (!folder.exists())
        return QDir().mkpath(path);
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            return false;
    }
    return true;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Four sets of 16 folder tiles of 2 by 2 (a full 8 by 8 grid each), all on folders that exist.
void storeFullSets(const QString& folders, const QString& destination)
{
    for (int set = 1; set <= 4; ++set) {
        TilesConfig config;
        for (int i = 0; i < 16; ++i) {
            Tile tile{TileType::folder, newUuid(), TileSize{2, 2}, TilePosition{2 * (i % 4), 2 * (i / 4)},
                      TileColor::clear};
            QString folder = folders + QStringLiteral("/set%1-folder%2").arg(set).arg(i);
            if (set == 1 && i == 0)
                folder = destination;
            QDir().mkpath(folder);
            const QUrl url = QUrl::fromLocalFile(folder + QLatin1Char('/'));
            Sandbox::shared().storeBookmark(url);
            config.folderTiles.append(FolderTilePtr::create(tile.id, newUuid(), url));
            config.tiles.append(tile);
        }
        TilesStorageService::saveTilesConfig(set, config);
    }
}

// Right before each copy: both destinations emptied and every write on disk. So no copy pays for another's
// write-back, and each finds the previous copy's memory just freed. (A virtual machine that hands free memory back to
// its host pays a fault in the host for each page it uses again later: the copy that found only such pages took five
// times as long.)
bool startFresh(const QStringList& destinations)
{
    for (const QString& destination : destinations)
        if (!emptyFolder(destination))
            return false;
    ::sync();
    return true;
}

// Runs transfer_bench on the workload and answers its wall time in seconds, or a negative number on failure.
double peerSeconds(const QString& transferBench, const QString& source, const QString& destination)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    // Its bookmark in a settings folder kept beside the destination: only the first copy stores it.
    process.start(transferBench,
                  {QStringLiteral("--copy"), QStringLiteral("--quiet"), QStringLiteral("--profile"),
                   destination + QStringLiteral("-profile"), source + "/small", source + "/big.bin", destination});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "gui_latency: transfer_bench failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: gui_latency TRANSFER_BENCH WORK_DIR [SMALL_FILES BIG_MIB]\n");
        return 2;
    }
    const QString transferBench = QString::fromLocal8Bit(argv[1]);
    const QString work = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int smallFiles = argc == 5 ? std::max(1, atoi(argv[3])) : 20000;
    const int bigMiB = argc == 5 ? std::max(1, atoi(argv[4])) : 1024;
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    initQuillResources();
    platform().bookmarks = std::make_shared<LinuxBookmarks>();

    const QString source = work + QStringLiteral("/source");
    std::fprintf(stdout, "preparing the workload in %s ...\n", qPrintable(source));
    if (!makeWorkload(source, smallFiles, bigMiB)) {
        std::fprintf(stderr, "gui_latency: cannot write the workload in %s\n", qPrintable(source));
        return 2;
    }
    const QString destination = work + QStringLiteral("/into-tile");
    const QString peerDestination = work + QStringLiteral("/into-peer");
    const QStringList destinations{destination, peerDestination};
    const auto peerCopy = [&] {
        return startFresh(destinations) ? peerSeconds(transferBench, source, peerDestination) : -1;
    };
    storeFullSets(work + QStringLiteral("/tiles"), destination);

    // An untimed first run reads every source into the page cache, so every timed copy starts from the same cache.
    if (peerCopy() < 0)
        return 1;

    // The program's folder tiles are refreshed in the background as at launch.
    FolderTileRefresher refresher;
    AppState state;
    state.setFolderTileRefresher(&refresher);
    for (int set = 4; set >= 1; --set)
        state.loadSet(set);
    state.recalculatePanelSizes(std::nullopt);
    TileRendererRegistry renderers;
    registerTileRenderers(renderers);
    QtDragLauncher launcher;
    PanelControlView::Environment actions;
    PanelControlView panel(&state, actions, [&](AppState* s, bool reorder, ViewContext context, QWidget* parent) {
        return new TileGrid(s, &renderers, &launcher, TileGrid::Options{context, reorder}, parent);
    });
    panel.show();
    TransferPopover popover(state.transferJobs());
    popover.popup(panel.toolbar());

    // Settle, then take the idle figure.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();
    const qint64 idleKiB = residentKiB();

    const FolderTilePtr folder = state.dataModel()->folderTiles().value(0);
    GuiLateness lateness(kTickMs);
    // The copy through the tile, in seconds, with the GUI thread's ticks recorded meanwhile; negative on failure.
    const auto tileSeconds = [&]() -> double {
        if (!startFresh(destinations))
            return -1;
        QElapsedTimer copyClock;
        copyClock.start();
        lateness.start();
        StartedTransfer started = state.transferJobs()->startTransfer(
            {source + "/small", source + "/big.bin"}, localPath(folder->url()), folder->id(), DragOperation::copy,
            TransferWorkerValidationType::Size, TransferPlacement::front);
        // A loop of its own: the application's quit would stop the transfer pool for good.
        QEventLoop copying;
        TransferWorkerResult result = TransferWorkerResult::None;
        started.result.then(&copying, [&](TransferWorkerResult r) {
            result = r;
            QMetaObject::invokeMethod(&copying, &QEventLoop::quit, Qt::QueuedConnection); // after exec() is entered
        });
        copying.exec();
        lateness.stop();
        return result == TransferWorkerResult::Done ? copyClock.nsecsElapsed() / 1e9 : -1;
    };

    // The two copiers take turns, the peer first and last, so a machine whose speed drifts weighs on both alike.
    std::vector<double> tile;
    std::vector<double> peer{peerCopy()};
    for (int round = 0; round < kRounds; ++round) {
        tile.push_back(tileSeconds());
        peer.push_back(peerCopy());
    }
    const qint64 afterKiB = residentKiB();
    QDir(peerDestination).removeRecursively();
    QDir(destination).removeRecursively();
    const auto listed = [](const std::vector<double>& seconds) {
        QStringList texts;
        for (const double s : seconds)
            texts.append(QString::number(s, 'f', 2));
        return texts.join(QStringLiteral(", "));
    };
    const auto failed = [](double seconds) { return seconds < 0; };
    if (std::any_of(tile.begin(), tile.end(), failed) || std::any_of(peer.begin(), peer.end(), failed)) {
        std::fprintf(stderr, "gui_latency: a copy failed (tile %s; transfer_bench %s)\n", qPrintable(listed(tile)),
                     qPrintable(listed(peer)));
        return 1;
    }
    const double tileMedian = percentile(tile, 0.5);
    const double peerMedian = percentile(peer, 0.5);
    std::fprintf(stdout,
                 "\n| figure | value | target |\n|---|---|---|\n"
                 "| GUI timer ticks | %zu | |\n"
                 "| worst lateness (ms) | %.1f | < 50 |\n"
                 "| 99th percentile lateness (ms) | %.1f | < 20 |\n"
                 "| copy through the tile (s), median | %.2f (%s) | |\n"
                 "| transfer_bench, same work (s), median | %.2f (%s) | |\n"
                 "| ratio of the medians, tile / transfer_bench | %.3f | <= 1.10 |\n"
                 "| resident memory, idle with 4 full sets (MiB) | %.1f | |\n"
                 "| resident memory after the copies (MiB) | %.1f | |\n",
                 lateness.lateMs().size(), lateness.worst(), lateness.percentileMs(0.99), tileMedian,
                 qPrintable(listed(tile)), peerMedian, qPrintable(listed(peer)), tileMedian / peerMedian,
                 idleKiB / 1024.0, afterKiB / 1024.0);
    return 0;
}
