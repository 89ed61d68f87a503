/*
 * Checks how a transfer report turns into text and into one flat list of entries. The tests fill
 * sources, entries and renamed folders by hand, then compare description(), lines(), dump() and
 * allEntries() with spelled-out results. No job runs and no temporary tree is made; from the
 * fixture header they need the log sink, which is shared by the whole process and so has to be
 * emptied before a test reads it.
 */
#include "Transfer/TransferReport.h"
#include "TransferFixture.h"

namespace {

// The marks count toward column widths in UTF-16 units: two each for this one and kDone, three for
// kError, whose first character is a surrogate pair. A 20-unit result column is therefore kDone
// plus 18 spaces, or kError plus "Gone" plus 13.
const QString kNone = QStringLiteral("\u2734\uFE0F");
const QString kDone = QStringLiteral("\u2747\uFE0F");
const QString kError = QString::fromUtf16(u"\U0001F17E\uFE0F");

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

TEST(TransferReport, FixedWidthLines)
{
    // The paths sit on both sides of the 50-unit column: 50 units stay whole, 51 become "..." and
    // the last 47. The name has one unit more than its column of 40 and loses its end.
    const QString path50 = "/" + QString(49, 'p');
    const QString path51 = "/" + QString(50, 'q');
    const QString name41 = QString(41, 'n');

    TransferReportSource refused;
    refused.name = "A";
    refused.path = "file:///u/A";
    refused.error = "Transfer to same dir";

    TransferReportSource longOne;
    longOne.name = name41;
    longOne.path = path51;
    longOne.valid = true;

    TransferReportEntry failed;
    failed.type = TransferReportEntryType::File;
    failed.name = "a.txt";
    failed.sourcePath = path50;
    failed.destPath = path51;
    failed.copyResult = CopyResult::error("No space left on device");
    failed.validationType = TransferWorkerValidationType::Size;
    failed.validationResult = true;
    failed.removed = true;

    TransferReportEntry folder;
    folder.name = "B";
    folder.sourcePath = "file:///s/B";
    folder.destPath = "file:///d/B";
    folder.copyResult = CopyResult::done();

    // Only the name is set, so the expected line pins the defaults: type Unknown, no result yet,
    // validation Off, not removed.
    TransferReportEntry fresh;
    fresh.name = "c";

    TransferReportEntry shortFailure;
    shortFailure.name = "d";
    shortFailure.copyResult = CopyResult::error("Gone");

    TransferReportEntry leftBehind;
    leftBehind.name = "E";
    leftBehind.copyResult = CopyResult::done();
    leftBehind.error = "Could not remove the source: Directory not empty";

    struct Case {
        const char* what;
        QString line;
        QString expected;
    };
    // Order matters: the width loop below starts at index 4. The first two are source lines with
    // other columns, and the next two hold messages longer than their columns (26 units with the
    // mark against 20, 48 against 40), which are kept whole with one space after them.
    const QList<Case> cases = {
        {"refused source, short path", refused.description(),
         "A" + spaces(39) + " " + "file:///u/A" + spaces(39) + " false " + "Transfer to same dir" + spaces(30)},
        {"41-unit name cut, 51-char path shortened", longOne.description(),
         QString(40, 'n') + " ..." + path51.right(47) + " true  " + spaces(50)},
        {"failed copy: mark and the whole message, 50-char path whole", failed.description(),
         "File a.txt" + spaces(35) + path50 + "..." + path51.right(47) + kError + "No space left on device" + " Size  "
             + kDone + " " + spaces(40) + "Yes  "},
        {"folder left at the source: the whole reason", leftBehind.description(),
         "Unknown E" + spaces(39) + spaces(50) + spaces(50) + kDone + spaces(18) + "Off   " + spaces(3)
             + "Could not remove the source: Directory not empty No   "},
        {"failed copy with a short message: its column is 20", shortFailure.description(),
         "Unknown d" + spaces(39) + spaces(50) + spaces(50) + kError + "Gone" + spaces(13) + "Off   " + spaces(3)
             + spaces(40) + "No   "},
        {"folder entry: no check, no mark", folder.description(),
         "Unknown B" + spaces(39) + "file:///s/B" + spaces(39) + "file:///d/B" + spaces(39) + kDone + spaces(18)
             + "Off   " + spaces(3) + spaces(40) + "No   "},
        {"unhandled entry", fresh.description(),
         "Unknown c" + spaces(39) + spaces(50) + spaces(50) + kNone + spaces(18) + "Off   " + spaces(3) + spaces(40)
             + "No   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line.toStdU16String(), c.expected.toStdU16String()) << c.what;
    // The type word is not padded, so its length is read from the first space: "Unknown" gives 7 +
    // 1 + 214 = 222 units.
    for (int i = 4; i < cases.size(); ++i) // a short error, and no mark, keep the columns' widths
        EXPECT_EQ(cases[i].line.size(), cases[i].line.indexOf(' ') + 1 + 40 + 50 + 50 + 20 + 6 + 3 + 40 + 5);
}

TEST(TransferReport, DumpWithoutEntries)
{
    TransferReport report;
    TransferReportSource refused;
    refused.name = "A";
    refused.path = "file:///u/A";
    refused.error = "Transfer on the spot";
    report.sources.append(refused);
    // Drops whatever earlier tests logged, so the next take() returns just the lines of dump().
    CapturingSink::shared().take();
    report.dump();
    EXPECT_EQ(CapturingSink::shared().take(),
              QStringList({"----------\nSources:\n", refused.description(),
                           "----------\n# of files: 0\ntotal size: 0\n----------", "----------"}));
}

// A position counts places in `entries` alone, not items already merged in: 1 puts F and its file
// before "after", and 2, the size of the list, puts G at the end.
TEST(TransferReport, RenamedFoldersTakeTheirPlaceAmongTheEntries)
{
    TransferReport report;
    TransferReportEntry before;
    before.name = "before";
    TransferReportEntry after;
    after.name = "after";
    report.entries = {before, after};
    TransferReportRenamedFolder renamed;
    renamed.position = 1;
    renamed.sourceFolderText = "file:///s/";
    renamed.destinationFolderText = "file:///d/";
    renamed.validation = TransferWorkerValidationType::Size;
    renamed.append(u"F", true);
    renamed.append(u"F/caf\u00e9 1.txt", false);
    report.renamed.append(renamed);
    TransferReportRenamedFolder other = renamed;
    // The copy brings along the items of the first folder; without clearing both lists they would
    // be listed twice.
    other.position = 2;
    other.relativePaths.clear();
    other.items.clear();
    other.append(u"G", true);
    report.renamed.append(other);

    const QList<TransferReportEntry> all = report.allEntries();
    QStringList names;
    for (const TransferReportEntry& e : all)
        names.append(e.name);
    EXPECT_EQ(names, QStringList({"before", "F", "caf\u00e9 1.txt", "after", "G"}));
    const TransferReportEntry& folder = all[1];
    EXPECT_EQ(folder.destPath, "file:///d/F");
    EXPECT_TRUE(folder.copyResult.isDone());
    EXPECT_EQ(folder.validationType, TransferWorkerValidationType::Off);
    EXPECT_FALSE(folder.removed);
    const TransferReportEntry& file = all[2];
    // Paths are percent-encoded as in a URL (é becomes %C3%A9, the space %20), while the name
    // stays plain and is just the last path component.
    EXPECT_EQ(file.sourcePath, "file:///s/F/caf%C3%A9%201.txt");
    EXPECT_EQ(file.destPath, "file:///d/F/caf%C3%A9%201.txt");
    EXPECT_TRUE(file.copyResult.isDone());
    EXPECT_EQ(file.validationType, TransferWorkerValidationType::Size);
    EXPECT_TRUE(file.validationResult);
    EXPECT_TRUE(file.removed);

    // With no sources, the counts come second, the entries start at index 2 and a closing rule
    // ends the list: 2 + 5 + 1 lines.
    const QStringList lines = report.lines();
    EXPECT_TRUE(lines[1].contains("# of files: 5")) << lines[1].toStdString();
    ASSERT_EQ(lines.size(), 2 + 5 + 1);
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(lines[2 + i], all[i].description());
}

// "?" is a valid raw value that means Unknown, whereas unrecognised text gives no value; the match
// is case-sensitive.
TEST(TransferReport, EntryTypeRawValues)
{
    EXPECT_EQ(transferReportEntryTypeFromRaw("F"), TransferReportEntryType::File);
    EXPECT_EQ(transferReportEntryTypeFromRaw("?"), TransferReportEntryType::Unknown);
    EXPECT_EQ(transferReportEntryTypeFromRaw("f"), std::nullopt);
}

} // namespace
