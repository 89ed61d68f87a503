// Replays every corpus file (the seeds and every input that ever crashed a decoder) through the fuzz entry points.
#include "FuzzEntryPoints.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Runs the files of one target's folder through entry in name order. A failed ASSERT returns from
// here at once and skips the remaining files, while a false from entry is recorded and the loop
// goes on.
void replay(const char* target, bool (*entry)(const uint8_t*, size_t))
{
    const QDir dir(QStringLiteral(QUILL_FUZZ_CORPUS_DIR "/") + QString::fromLatin1(target));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // A missing folder also lists no names, so a wrong path fails here instead of passing with
    // nothing replayed.
    ASSERT_FALSE(names.isEmpty()) << "no corpus in " << dir.path().toStdString();
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())))
            << target << "/" << name.toStdString();
    }
}

} // namespace

TEST(FuzzCorpus, ServerMessages)
{
    replay("server_message", fuzzServerMessage);
}
TEST(FuzzCorpus, ClientMessages)
{
    replay("client_message", fuzzClientMessage);
}
TEST(FuzzCorpus, PrefValues)
{
    replay("pref_value", fuzzPrefValue);
}
