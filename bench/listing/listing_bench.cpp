// The subfolder menu's listing and its first rows, measured on a generated folder.
//   listing_bench list DIR   lists DIR's subfolders as the menu does (each with whether it holds subfolders) and
//                            prints how many it found; run under hyperfine against find(1)
//   listing_bench show DIR   lists DIR, then hands the rows to a menu level and prints the milliseconds from the
//                            listing's end to the first painting of its rows
#include "Features/SubfolderMenu/DirectoryFetcher.h"
#include "Features/SubfolderMenu/DirectoryMenu.h"
#include "Features/SubfolderMenu/DirectoryMenuRows.h"
#include "Views/Shared/Resources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QPromise>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: listing_bench list|show DIR\n");
    return 2;
}

QUrl folderUrl(const char* path)
{
    QString dir = QDir(QFile::decodeName(path)).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return QUrl::fromLocalFile(dir);
}

// Answers every fetch with the result it was made with, at once.
class ReadyProvider final : public DirectoryProviding {
public:
    explicit ReadyProvider(DirectoryFetchResult result) : m_result(std::move(result)) {}
    QFuture<DirectoryFetchResult> fetch(const QUrl&) override
    {
        QPromise<DirectoryFetchResult> promise;
        promise.start();
        promise.addResult(m_result);
        promise.finish();
        return promise.future();
    }

private:
    DirectoryFetchResult m_result;
};

// Notes the first paint of the rows after the listing's end.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& since) : m_since(since) {}
    qint64 elapsedMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && elapsedMs < 0) {
            elapsedMs = m_since.nsecsElapsed() / 1000000;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_since;
};

int show(int argc, char** argv, const QUrl& folder)
{
    QApplication app(argc, argv);
    initQuillResources();
    const DirectoryFetchResult listed = DirectoryFetcher::listDirectories(folder);
    QElapsedTimer sinceListingEnd;
    sinceListingEnd.start();

    DirectoryMenuEnvironment env = DirectoryMenuEnvironment::defaultEnvironment();
    env.makeProvider = [listed] { return std::make_shared<ReadyProvider>(listed); };
    DirectoryMenu menu(env.makeProvider(), {}, {}, QRectF(100, 100, 36, 36), env);
    FirstPaint firstPaint(sinceListingEnd);
    menu.rows()->viewport()->installEventFilter(&firstPaint);
    menu.load(folder, [&](DirectoryMenu::LoadOutcome outcome) {
        if (outcome != DirectoryMenu::LoadOutcome::rows) {
            std::fprintf(stderr, "no rows to show\n");
            app.exit(1);
            return;
        }
        menu.sizeAndPositionPanel(nullptr);
        menu.showPanel();
    });
    QTimer::singleShot(10000, &app, [&] { app.exit(1); });
    if (app.exec() != 0 || firstPaint.elapsedMs < 0)
        return 1;
    std::printf("rows=%lld first_rows_ms=%lld\n", static_cast<long long>(listed.items.size()),
                static_cast<long long>(firstPaint.elapsedMs));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const QUrl folder = folderUrl(argv[2]);
    if (std::strcmp(argv[1], "list") == 0) {
        const DirectoryFetchResult result = DirectoryFetcher::listDirectories(folder);
        if (result.status != DirectoryFetchResult::Status::listed) {
            std::fprintf(stderr, "listing failed: %s\n", qPrintable(result.error));
            return 1;
        }
        qsizetype withChildren = 0;
        for (const DirectoryItem& item : result.items)
            withChildren += item.hasChildren;
        std::printf("%lld subfolders, %lld with subfolders\n", static_cast<long long>(result.items.size()),
                    static_cast<long long>(withChildren));
        return 0;
    }
    if (std::strcmp(argv[1], "show") == 0)
        return show(argc, argv, folder);
    return usage();
}
