#include "Platform/DefaultsStore.h"
#include "Platform/LogStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class DefaultsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("store.json")); }
    QTemporaryDir dir;
};

TEST_F(DefaultsStoreTest, KeysAreKeptVerbatimAndValuesKeepTheirTypesAcrossReopening)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    const QVariantMap nested{{QStringLiteral("n"), QVariant(qlonglong(3))}, {QStringLiteral("t"), QStringLiteral("x")}};
    const QList<QPair<QString, QVariant>> cases = {
        {QStringLiteral("bd_file:///a/"), QVariant(QByteArray("\x00\x01slash/", 8))},
        {QStringLiteral("bd_file:///a"), QVariant(QByteArray("other"))},
        {QStringLiteral("bd_file:///home/u/My%20Docs/"), QVariant(QByteArray("docs"))},
        {QStringLiteral("int"), QVariant(qlonglong(9007199254740993LL))},
        {QStringLiteral("small int"), QVariant(7)},
        {QStringLiteral("bool"), QVariant(true)},
        {QStringLiteral("double"), QVariant(1.0)},
        {QStringLiteral("fraction"), QVariant(0.1)},
        {QStringLiteral("text"), QVariant(QStringLiteral("1"))},
        {QStringLiteral("empty text"), QVariant(QString(""))},
        {QStringLiteral("date"), QVariant(when)},
        {QStringLiteral("array"), QVariant(QVariantList{QVariant(true), QVariant(2.5), QVariant(QStringLiteral("s"))})},
        {QStringLiteral("dict"), QVariant(nested)},
    };
    {
        DefaultsStore store(path());
        for (const auto& [key, value] : cases)
            ASSERT_TRUE(store.setValue(key, value)) << qPrintable(key);
    }
    DefaultsStore reopened(path());
    EXPECT_TRUE(reopened.loadProblem().isEmpty());
    EXPECT_EQ(reopened.keys().size(), cases.size());
    for (const auto& [key, value] : cases) {
        const QVariant read = reopened.value(key);
        const auto expected = DefaultsStore::normalised(value);
        ASSERT_TRUE(expected);
        EXPECT_EQ(read.typeId(), expected->typeId()) << qPrintable(key);
        EXPECT_EQ(read, *expected) << qPrintable(key);
    }
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bd_file:///a/")), QByteArray("\x00\x01slash/", 8));
    EXPECT_EQ(reopened.dataValue(QStringLiteral("bd_file:///a")), QByteArray("other"));
    EXPECT_EQ(reopened.integerValue(QStringLiteral("small int")), 7);
    EXPECT_EQ(reopened.boolValue(QStringLiteral("bool")), true);
    // A double of whole value stays a double; a whole number also reads as a double.
    EXPECT_EQ(reopened.value(QStringLiteral("double")).typeId(), QMetaType::Double);
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("int")), 9007199254740992.0);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("text")), QStringLiteral("1"));
}

TEST_F(DefaultsStoreTest, TypedReadsRefuseOtherTypesAndTextReadsNumbers)
{
    DefaultsStore store(path());
    store.setValue(QStringLiteral("n"), 2);
    store.setValue(QStringLiteral("s"), QStringLiteral("true"));
    store.setValue(QStringLiteral("b"), true);
    EXPECT_FALSE(store.boolValue(QStringLiteral("n")));
    EXPECT_FALSE(store.integerValue(QStringLiteral("s")));
    EXPECT_FALSE(store.boolValue(QStringLiteral("s")));
    EXPECT_FALSE(store.stringValue(QStringLiteral("n")));
    EXPECT_FALSE(store.dataValue(QStringLiteral("s")));
    EXPECT_FALSE(store.integerValue(QStringLiteral("absent")));
    EXPECT_EQ(store.textValue(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(store.textValue(QStringLiteral("s")), QStringLiteral("true"));
    EXPECT_FALSE(store.textValue(QStringLiteral("absent")));
    EXPECT_FALSE(store.setValue(QStringLiteral("point"), QVariant(QPointF(1, 2))));
    EXPECT_FALSE(store.contains(QStringLiteral("point")));
}

TEST_F(DefaultsStoreTest, ChangeSignalFiresOncePerRealChange)
{
    DefaultsStore store(path());
    QSignalSpy spy(&store, &DefaultsStore::changed);
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), true); // same text, other type: a change
    store.remove(QStringLiteral("k"));
    store.remove(QStringLiteral("k"));
    ASSERT_EQ(spy.count(), 3);
    for (const auto& args : spy)
        EXPECT_EQ(args.at(0).toString(), QStringLiteral("k"));
}

TEST_F(DefaultsStoreTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const QList<QByteArray> damaged = {
        QByteArray("{\"format\":1,\"values\":{\"a\":{\"int\":1}"),               // truncated
        QByteArray("[1,2,3]"),                                                   // not an object
        QByteArray("{\"format\":1,\"values\":{\"a\":{\"int\":\"x\"}}}"),         // wrong payload type
        QByteArray(4096, '\xff'),                                                // garbage
        QByteArray("{\"format\":1,\"values\":{\"a\":") + QByteArray(100000, '[') // deep nesting
    };
    for (const QByteArray& bytes : damaged) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        DefaultsStore store(path());
        EXPECT_FALSE(store.loadProblem().isEmpty());
        EXPECT_TRUE(store.keys().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Writing afterwards never touches the kept file.
        store.setValue(QStringLiteral("x"), 1);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("store.json.unreadable-*")}).size(), 1);
        EXPECT_EQ(DefaultsStore(path()).integerValue(QStringLiteral("x")), 1);
    }
    bool logged = false;
    for (const auto& entry : LogStore::shared().entries())
        logged = logged || entry.message.contains(QStringLiteral("was moved to"));
    EXPECT_TRUE(logged);
}

TEST_F(DefaultsStoreTest, OpeningRemovesTheTemporaryCopiesOfKilledWritesOnly)
{
    {
        DefaultsStore store(path());
        store.setValue(QStringLiteral("tc"), QByteArray(4096, 'x'));
    }
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray whole = written.readAll();
    // What a write killed halfway leaves where the file system has no unnamed temporary files: a copy beside the
    // store, named after it with six random characters.
    const QStringList stale = {QStringLiteral("store.json.aBcDeF"), QStringLiteral("store.json.Q1w2E3")};
    const QStringList kept = {QStringLiteral("store.json.unreadable-20260101-000000"), QStringLiteral("store.json.bak"),
                              QStringLiteral("store.json.aBcDe"), QStringLiteral("store.json.aBcDeFg"),
                              QStringLiteral("other.json.aBcDeF")};
    for (const QString& name : stale + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(whole);
    }

    DefaultsStore reopened(path());
    EXPECT_EQ(reopened.dataValue(QStringLiteral("tc")), QByteArray(4096, 'x'));
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(dir.filePath(name))) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << qPrintable(name);
}

TEST_F(DefaultsStoreTest, TestSuiteIsChosenOnlyByATrueIsTest)
{
    const QString suitePath = dir.filePath(QStringLiteral("suite.json"));
    DefaultsStore standard(path());
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), QStringLiteral("true")); // text is not a bool
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), false);
    EXPECT_EQ(testSuiteStoreIfRequested(standard, suitePath), nullptr);
    standard.setValue(QStringLiteral("isTest"), true);
    std::unique_ptr<DefaultsStore> suite(testSuiteStoreIfRequested(standard, suitePath));
    ASSERT_NE(suite, nullptr);
    const QByteArray standardBefore = standard.fileContents();
    suite->setValue(QStringLiteral("playSounds"), false);
    EXPECT_EQ(standard.fileContents(), standardBefore);
    EXPECT_FALSE(standard.contains(QStringLiteral("playSounds")));
    EXPECT_EQ(DefaultsStore(suitePath).boolValue(QStringLiteral("playSounds")), false);
}

TEST_F(DefaultsStoreTest, ParallelReadersAndWritersStayConsistent)
{
    DefaultsStore store(path());
    constexpr int kThreads = 8;
    constexpr int kWrites = 200;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const QString own = QStringLiteral("own%1").arg(t);
            for (int i = 0; i < kWrites; ++i) {
                store.setValue(own, qlonglong(i));
                store.setValue(QStringLiteral("shared"), QStringLiteral("writer %1 value %2").arg(t).arg(i));
                const auto mine = store.integerValue(own);
                if (!mine || *mine != i)
                    torn = true;
                const auto sharedText = store.stringValue(QStringLiteral("shared"));
                if (!sharedText || !sharedText->startsWith(QStringLiteral("writer ")))
                    torn = true;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(torn);
    DefaultsStore reopened(path());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(reopened.integerValue(QStringLiteral("own%1").arg(t)), kWrites - 1);
    EXPECT_TRUE(reopened.stringValue(QStringLiteral("shared")).has_value());
}

} // namespace
