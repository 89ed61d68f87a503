#pragma once

#include "Model/Urls.h"
#include "Root/TransferSounds.h"
#include "Services/Logger.h"
#include "Services/Sandbox.h"
#include "Transfer/TransferWorker.h"
#include "fakes/FakeFileDescriptorOps.h"
#include "fakes/FakePlatform.h"
#include "support/CapturingSink.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

// A real temporary tree with a source folder "src" and a destination "dest", the fakes of the platform and a
// bookmark for the destination, as a tile's folder has.
class TransferFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("src"));
        QDir(tmp.path()).mkpath(QStringLiteral("dest"));
        Sandbox::shared().storeBookmark(folderUrl(dest()));
        CapturingSink::shared().take();
    }

    QString root() const { return tmp.path(); }
    QString src(const QString& rel = {}) const { return join(tmp.path() + QStringLiteral("/src"), rel); }
    QString dest(const QString& rel = {}) const { return join(tmp.path() + QStringLiteral("/dest"), rel); }
    static QString join(const QString& base, const QString& rel) { return rel.isEmpty() ? base : base + '/' + rel; }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A pattern that differs at every offset of a chunk, so a misplaced byte shows.
    static QByteArray pattern(qint64 size)
    {
        QByteArray out(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            out[i] = static_cast<char>((i * 31 + i / 4096) & 0xff);
        return out;
    }
    // Every entry below `path` ("a/b.txt", "a/"), sorted.
    static QStringList listing(const QString& path)
    {
        QStringList out;
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            QString rel = QDir(path).relativeFilePath(it.filePath());
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
                rel += '/';
            out.append(rel);
        }
        out.sort();
        return out;
    }

    // A source as a job takes it, and a destination folder spelled with its trailing "/", as a folder tile gives it.
    static QString filePath(const QString& path) { return path; }
    static QString folderPath(const QString& path)
    {
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    }

    // What a job recorded and last published while it ran: a finished job lets go of its report and its per-file
    // values.
    struct Seen {
        std::shared_ptr<const TransferReport> report;
        QMap<int, QString> names;
        QMap<int, qint64> bytes;
        QMap<int, double> speed;
    };
    const Seen& seenOf(const TransferWorker& job) const { return jobsSeen.at(&job); }
    const TransferReport& reportOf(const TransferWorker& job) const { return *seenOf(job).report; }

    // Runs a job to its end and lets the GUI thread take every post.
    TransferWorkerResult runJob(TransferWorker& job, const QStringList& sources, const QString& destination,
                                DragOperation operation = DragOperation::copy,
                                TransferWorkerValidationType validation = TransferWorkerValidationType::Size)
    {
        Seen& record = jobsSeen[&job];
        record = Seen{job.report(), {}, {}, {}};
        QObject::connect(&job, &TransferWorker::progressChanged, &job, [&record, &job] {
            record.names = job.filesInProgressNames();
            record.bytes = job.filesInProgressBytes();
            record.speed = job.filesInProgressSpeed();
        });
        sounds.follow(&job);
        QFuture<TransferWorkerResult> future = job.transfer(sources, destination, operation, validation);
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 60000));
        EXPECT_TRUE(waitUntil([&] { return job.status() == TransferWorkerStatus::Finished; }));
        QCoreApplication::processEvents();
        return future.result();
    }

    QTemporaryDir tmp;
    ScopedFakePlatform fakes;
    TransferSounds sounds; // plays each job's closing sound, as the application's job list does
    std::map<const TransferWorker*, Seen> jobsSeen;
};
