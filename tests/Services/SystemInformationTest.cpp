/*
 * Checks the facts gathered about the machine, its system and its locale, and the two forms they
 * leave in: a JSON installation record and a list of start-up log lines. The parsing functions
 * take their text, locale or file paths as arguments, so the tests feed them temporary files and
 * fixed identifiers. The device type, the default locale and the bundle values come from
 * process-wide state, which the tests set and put back where they change it.
 */
#include "Services/SystemInformation.h"

#include "Platform/MainBundle.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SystemInformation, RegionIsTheLastNonEmptyPartOfTheLocaleIdentifier)
{
    // Empty parts between underscores do not count: "de__" falls back to "de", and "___" has no
    // part left, which gives no value and not an empty string. An identifier with a single part is
    // its own region.
    const struct {
        const char* identifier;
        std::optional<QString> region;
    } cases[] = {
        {"en_US", QStringLiteral("US")}, {"de", QStringLiteral("de")}, {"zh_Hant_TW", QStringLiteral("TW")},
        {"de__", QStringLiteral("de")},  {"___", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localeRegion(QString::fromLatin1(c.identifier)), c.region) << c.identifier;
}

TEST(SystemInformation, LocaleFactsComeFromTheLocale)
{
    const LocaleInfo swiss = localeInfo(QLocale(QStringLiteral("de_CH")));
    EXPECT_EQ(swiss.country, QStringLiteral("CH"));
    EXPECT_EQ(swiss.region, QStringLiteral("CH"));
    EXPECT_EQ(swiss.language, QStringLiteral("de"));
    EXPECT_EQ(swiss.currency, QStringLiteral("CHF"));

    // The C locale belongs to no language or currency, and both must come back as absent, because
    // an empty string would be written out as if it were a fact.
    const LocaleInfo c = localeInfo(QLocale::c());
    EXPECT_FALSE(c.currency.has_value());
    EXPECT_FALSE(c.language.has_value());
}

TEST(SystemInformation, DeviceModelIsCutAtItsFirstNulAndSkipsUnreadableSources)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString notUtf8 = dir.filePath(QStringLiteral("latin1"));
    const QString withNul = dir.filePath(QStringLiteral("model"));
    // An assertion that fails in here leaves only the lambda, not the test. The file is closed
    // when `f` goes out of scope, so the bytes are on disk before the next read.
    const auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // The byte E9 opens a three-byte sequence in UTF-8, and the space after it cannot continue
    // one, so this file exists and opens but does not decode.
    write(notUtf8, QByteArray("Caf\xe9 Board"));
    // The length is given because a plain C string would end at the NUL: 14 characters before it,
    // the NUL itself and 8 after it make 23.
    write(withNul, QByteArray("Frame Works 13\0trailing", 23));

    // The sources are tried in order: the first cannot be opened, the second cannot be decoded,
    // and the third supplies the name.
    EXPECT_EQ(deviceModelFrom({missing, notUtf8, withNul}), QStringLiteral("Frame Works 13"));
    EXPECT_EQ(deviceModelFrom({missing, notUtf8}), std::nullopt);

    // The line break at the end of a source is not part of the name.
    write(withNul, QByteArray("ThinkStation P3\n"));
    EXPECT_EQ(deviceModelFrom({withNul}), QStringLiteral("ThinkStation P3"));
}

TEST(SystemInformation, VersionsHaveThreeParts)
{
    // Missing parts are filled with zeros, and text after the third number is dropped, so a kernel
    // release such as "6.1.0-13-amd64" becomes "6.1.0". Text without a leading number gives all
    // zeros.
    EXPECT_EQ(threePartVersion(QStringLiteral("14.6.1")), QStringLiteral("14.6.1"));
    EXPECT_EQ(threePartVersion(QStringLiteral("15.0")), QStringLiteral("15.0.0"));
    EXPECT_EQ(threePartVersion(QStringLiteral("6")), QStringLiteral("6.0.0"));
    EXPECT_EQ(threePartVersion(QStringLiteral("6.1.0-13-amd64")), QStringLiteral("6.1.0"));
    EXPECT_EQ(threePartVersion(QStringLiteral("unknown")), QStringLiteral("0.0.0"));
}

TEST(SystemInformation, TheSystemIsTheDistributionWithItsOwnVersion)
{
    QTemporaryDir dir;
    // Returns the path so that the caller can pass it on. It uses EXPECT because an ASSERT cannot
    // stand in a function that returns a value.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // PRETTY_NAME wins over NAME, and quotes of either kind are taken off. A missing VERSION_ID
    // gives "0.0.0", and a file without a name gives "Linux". The version passes through the same
    // padding as above, so 22.04 becomes "22.04.0".
    const struct {
        const char* name;
        QByteArray text;
        QString osName, version;
    } cases[] = {
        {"quoted", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("12.0.0")},
        {"unquoted, two parts", "# comment\n\nNAME=Ubuntu\nVERSION_ID=22.04\n", QStringLiteral("Ubuntu"),
         QStringLiteral("22.04.0")},
        {"single quotes, three parts", "PRETTY_NAME='Fedora Linux 39'\nVERSION_ID='39.1.2'\n",
         QStringLiteral("Fedora Linux 39"), QStringLiteral("39.1.2")},
        {"rolling, no version", "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n", QStringLiteral("Arch Linux"),
         QStringLiteral("0.0.0")},
        {"nothing known", "", QStringLiteral("Linux"), QStringLiteral("0.0.0")},
    };
    for (const auto& c : cases) {
        const QString path = write(c.name, c.text);
        // The missing path comes first, so each case also shows that the search goes on to the
        // next file.
        const OperatingSystemInfo os = operatingSystemInfoFrom({missing, path});
        EXPECT_EQ(os.name, c.osName) << c.name;
        EXPECT_EQ(os.version, c.version) << c.name;
    }
    EXPECT_EQ(operatingSystemInfoFrom({missing}).name, QStringLiteral("Linux"));
}

TEST(SystemInformation, AnySimulatorVariableMakesASimulatorEvenWhenEmpty)
{
    // The variable may be set where the tests run, so it is cleared before the first check and
    // again at the end, since the environment is shared by the whole process.
    qunsetenv("SIMULATOR_DEVICE_NAME");
    EXPECT_EQ(deviceType(), QStringLiteral("desktop"));
    // Being present is what counts: a test for a non-empty value would answer "desktop" here.
    qputenv("SIMULATOR_DEVICE_NAME", "");
    EXPECT_EQ(deviceType(), QStringLiteral("simulator"));
    qunsetenv("SIMULATOR_DEVICE_NAME");
}

TEST(SystemInformation, InstallationRecordLeavesOutAbsentValuesButKeepsTheFlags)
{
    ZqDataInstallation record;
    ASSERT_TRUE(record.id.has_value());
    // A UUID in text form is 32 hex digits and 4 hyphens; with braces around it the size would be
    // 38.
    EXPECT_EQ(record.id->size(), 36);
    EXPECT_EQ(*record.id, record.id->toUpper());
    EXPECT_EQ(record.app_version, bundleInfoValue(QStringLiteral("CFBundleShortVersionString")));

    // These two are emptied by hand, because whether they are filled depends on the machine. An
    // absent value must leave out its key and not write null.
    record.device_name.reset();
    record.locale_currency.reset();
    const QJsonObject json = record.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("device_name")));
    EXPECT_FALSE(json.contains(QStringLiteral("locale_currency")));
    EXPECT_FALSE(json.contains(QStringLiteral("meta")));
    EXPECT_EQ(json.value(QStringLiteral("opted_in")), QJsonValue(true));
    // A flag that is false is still written; only absent optionals are dropped.
    EXPECT_EQ(json.value(QStringLiteral("dev")), QJsonValue(false));
    EXPECT_EQ(json.value(QStringLiteral("device_type")), QJsonValue(QStringLiteral("desktop")));
    // The time of creation goes out as a number, not as date text.
    EXPECT_TRUE(json.value(QStringLiteral("created_at")).isDouble());
}

TEST(SystemInformation, StartUpLinesAreInOrderWithPlaceholders)
{
    // With the C locale as default the currency is absent, so the last line must show the
    // placeholder. The default is put back right after the lines are read, before an assertion can
    // end the test early.
    QLocale::setDefault(QLocale::c());
    const QStringList lines = SystemInfo::lines();
    QLocale::setDefault(QLocale::system());
    // This has to stop the test on a mismatch, since the checks below index into the list up to 8.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("version.number: %1 (%2)")
                            .arg(bundleInfoValue(QStringLiteral("CFBundleShortVersionString")),
                                 bundleInfoValue(QStringLiteral("CFBundleVersion"))));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("device.name: ")));
    EXPECT_EQ(lines[2], QStringLiteral("device.type: desktop"));
    EXPECT_EQ(lines[8], QStringLiteral("locale.currency: _"));
}
