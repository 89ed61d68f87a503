// What a panel dragged across the screen costs: a 520 x 360 window with its frame kept in a settings store the size
// of a full one (four tile sets and 200 bookmarks) is moved 3 pixels every 8 ms for a few seconds, as a drag by its
// background moves it, while a 10 ms timer of the GUI thread records how late each tick fires. The peer, in the same
// run, is the same window and drag without the frame kept. Prints the store's writes per second of dragging, the
// writes once the window rests, and the GUI lateness of both with their ratio.
//
//   frame_save_bench [SECONDS]   (default 4; a fraction such as 0.2 is taken too)
// Run it on an X display (xvfb-run works) or with QT_QPA_PLATFORM=offscreen.
#include "Platform/DefaultsStore.h"
#include "Views/Shared/WindowFrameAutosave.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kMoveEveryMs = 8;
constexpr int kStepPx = 3;
constexpr int kTickMs = 10;

struct Run {
    double seconds = 0;
    int writesWhileDragging = 0;
    int writesAfterRest = 0;
    std::vector<double> lateMs;

    double mean() const
    {
        double sum = 0;
        for (double l : lateMs)
            sum += l;
        return lateMs.empty() ? 0 : sum / double(lateMs.size());
    }
    double percentile(double p) const
    {
        if (lateMs.empty())
            return 0;
        std::vector<double> sorted = lateMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double max() const { return lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end()); }
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void seed(DefaultsStore& store)
{
    // Four tile sets of about 64 KiB each and 200 bookmarks: what a long-used store holds.
    for (int set = 1; set <= 4; ++set) {
        QByteArray data(64 * 1024, Qt::Uninitialized);
        for (char& c : data)
            c = char('a' + QRandomGenerator::global()->bounded(26));
        store.setValue(set == 1 ? QStringLiteral("tc") : QStringLiteral("tc%1").arg(set), data);
    }
    for (int i = 0; i < 200; ++i)
        store.setValue(QStringLiteral("bd_file:///home/user/Projects/Folder %1/").arg(i),
                       QByteArray(160, char('0' + i % 10)));
}

Run drag(QWidget& window, DefaultsStore& store, double seconds)
{
    Run run;
    int writes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&store, &DefaultsStore::changed, [&writes](const QString&) { ++writes; });

    const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    window.move(screen.topLeft() + QPoint(20, 20));
    window.show();
    spin(500);
    writes = 0;

    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    mover.setInterval(kMoveEveryMs);
    QObject::connect(&mover, &QTimer::timeout, &window, [&] {
        QPoint next = window.pos() + QPoint(kStepPx, kStepPx / 3);
        if (next.x() + window.width() > screen.right() || next.y() + window.height() > screen.bottom())
            next = screen.topLeft() + QPoint(20, 20);
        window.move(next);
    });

    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(kTickMs);
    qint64 due = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        run.lateMs.push_back(std::max<double>(0, double(now - due) / 1e6));
        due = now + qint64(kTickMs) * 1000000;
    });

    clock.start();
    due = qint64(kTickMs) * 1000000;
    mover.start();
    ticker.start();
    spin(int(seconds * 1000));
    mover.stop();
    ticker.stop();
    run.seconds = double(clock.elapsed()) / 1000.0;
    run.writesWhileDragging = writes;

    writes = 0;
    spin(1000); // the window rests
    run.writesAfterRest = writes;
    window.hide();
    spin(100);
    QObject::disconnect(counting);
    return run;
}

void print(const char* name, const Run& run)
{
    std::printf("%-22s writes/s while dragging %7.1f   writes after rest %d   late ms: mean %.3f p99 %.3f max %.3f\n",
                name, double(run.writesWhileDragging) / run.seconds, run.writesAfterRest, run.mean(),
                run.percentile(0.99), run.max());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.1, atof(argv[1])) : 4;

    DefaultsStore store(config.filePath(QStringLiteral("quillmarsh/com.hollowreed.Quillmarsh.json")));
    seed(store);
    std::printf("settings file: %lld bytes\n", static_cast<long long>(store.fileContents().size()));

    QWidget kept;
    kept.resize(520, 360);
    kept.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    new WindowFrameAutosave(&kept, QStringLiteral("ControlPanelWindowFrame"), store);

    QWidget bare;
    bare.resize(520, 360);
    bare.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    const Run peer = drag(bare, store, seconds);
    const Run autosaved = drag(kept, store, seconds);
    print("window, frame kept", autosaved);
    print("window alone (peer)", peer);
    std::printf("mean lateness ratio (kept / peer): %.2f   p99 ratio: %.2f\n",
                peer.mean() > 0 ? autosaved.mean() / peer.mean() : 0.0,
                peer.percentile(0.99) > 0 ? autosaved.percentile(0.99) / peer.percentile(0.99) : 0.0);
    return 0;
}
