/*
 * Checks how typed settings pass through a DefaultsStore: a read gives the declared default when
 * the key is absent or holds an unusable value, and a write stores enums by their raw values. The
 * fixture tests hand their own store to each read and write, backed by a file in a temporary
 * folder, so they start empty and do not affect one another. The last test needs no store and
 * covers the enum helpers for raw values, case lists and labels.
 */
#include "Model/Settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Must stay declared before the store, whose path is built from it. Destruction runs in
    // reverse, so the store is gone before the folder is removed.
    QTemporaryDir dir;
    DefaultsStore store{dir.filePath(QStringLiteral("settings.json"))};
};

TEST_F(SettingsTest, FreshInstallationReadsTheDeclaredDefaults)
{
    EXPECT_EQ(Settings::defaultAction.read(store), SettingDefaultAction::move);
    EXPECT_EQ(Settings::playSounds.read(store), true);
    EXPECT_EQ(Settings::showAtScreenCenter.read(store), false);
    EXPECT_EQ(Settings::showActionPanelUsing.read(store), SettingShowActionPanelUsing::off);
    EXPECT_EQ(Settings::showSubdirectories.read(store), true);
    EXPECT_EQ(Settings::showSubdirectoriesMenuTimeout.read(store), 1.0);
    EXPECT_EQ(Settings::checkForUpdates.read(store), SettingUpdateCheck::automatically);
    EXPECT_EQ(Settings::updateBetaChannelOn.read(store), false);
    EXPECT_EQ(Settings::updateAvailable.read(store), false);
    EXPECT_EQ(Settings::updateLatestVersion.read(store), QString());
    EXPECT_EQ(Settings::positionLeft.read(store), SettingPosition::top);
    EXPECT_EQ(Settings::positionRight.read(store), SettingPosition::none);
    EXPECT_EQ(Settings::showPanelAtLaunch.read(store), false);
    EXPECT_EQ(Settings::pinPanelAtLaunch.read(store), false);
    EXPECT_EQ(Settings::collectUsageData.read(store), true);
    EXPECT_EQ(Settings::appearance.read(store), SettingCustomColorScheme::system);
    EXPECT_EQ(Settings::windowHighlightColor.read(store), SettingWindowHighlightColor::none);
    EXPECT_EQ(Settings::panelOpacity.read(store), SettingPanelOpacity::translucent);
    EXPECT_EQ(Settings::tabSize.read(store), SettingTabSize::small);
    EXPECT_EQ(Settings::tabWidth.read(store), SettingTabWidth::width0);
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(store), QStringLiteral("0.0"));
    EXPECT_EQ(Settings::currentVersion.read(store), QStringLiteral("2.3"));
    // A key appears in the store only once it has been written, so an untouched setting follows
    // its declared default.
    EXPECT_TRUE(store.keys().isEmpty()) << "reading must not write defaults";
}

TEST_F(SettingsTest, StoredValuesOutOfRangeOrOfAnotherTypeReadAsTheDefault)
{
    struct Case {
        const char* key;
        QVariant stored;
    };
    // 7 and -1 match no opacity, and 14 is one past the widest tab. The true, "1" and 1.0 entries
    // could all be converted to 1 by QVariant, so they show that the stored type itself has to be
    // right.
    const Case cases[] = {{"panelOpacity", QVariant(7)},    {"panelOpacity", QVariant(-1)},
                          {"panelOpacity", QVariant(true)}, {"panelOpacity", QVariant(QStringLiteral("1"))},
                          {"panelOpacity", QVariant(1.0)},  {"tabWidth", QVariant(14)}};
    for (const Case& c : cases) {
        store.setValue(QString::fromLatin1(c.key), c.stored);
        // Both settings are read after each case, as the values stay in the store from one case to
        // the next and a bad one must not disturb the other key.
        EXPECT_EQ(Settings::panelOpacity.read(store), SettingPanelOpacity::translucent) << c.key;
        EXPECT_EQ(Settings::tabWidth.read(store), SettingTabWidth::width0) << c.key;
    }
    // The number 0 is not taken for false, so the default of true stands.
    store.setValue(QStringLiteral("playSounds"), 0);
    EXPECT_EQ(Settings::playSounds.read(store), true);
    store.setValue(QStringLiteral("showSubdirectoriesMenuTimeout"), QStringLiteral("2"));
    EXPECT_EQ(Settings::showSubdirectoriesMenuTimeout.read(store), 1.0);
    // A whole number is accepted where a double is expected, but the text "2" above is not. The
    // reverse is refused too: 1.0 did not pass for an enum's integer.
    store.setValue(QStringLiteral("showSubdirectoriesMenuTimeout"), 2);
    EXPECT_EQ(Settings::showSubdirectoriesMenuTimeout.read(store), 2.0);
}

TEST_F(SettingsTest, WritesStoreEnumsAsRawValuesAndReadBack)
{
    Settings::panelOpacity.write(SettingPanelOpacity::solid, store);
    Settings::tabWidth.write(SettingTabWidth::width13, store);
    Settings::appearance.write(SettingCustomColorScheme::dark, store);
    Settings::updateInfoScreenShownInVersion.write(QStringLiteral("2.4"), store);
    Settings::showSubdirectoriesMenuTimeout.write(0.5, store);
    // Reading past the Settings layer pins down the stored form: opacity and tab width are
    // integers, whereas appearance is the text "2". Changing a raw value would change what
    // existing files mean.
    EXPECT_EQ(store.integerValue(QStringLiteral("panelOpacity")), 0);
    EXPECT_EQ(store.integerValue(QStringLiteral("tabWidth")), 13);
    EXPECT_EQ(store.textValue(QStringLiteral("appearance")), QStringLiteral("2"));
    // A second store on the same file sees the values while the first is still open, so each write
    // must have reached the file without waiting for the store to be destroyed.
    DefaultsStore reopened(store.filePath());
    EXPECT_EQ(Settings::panelOpacity.read(reopened), SettingPanelOpacity::solid);
    EXPECT_EQ(Settings::tabWidth.read(reopened), SettingTabWidth::width13);
    EXPECT_EQ(Settings::updateInfoScreenShownInVersion.read(reopened), QStringLiteral("2.4"));
    EXPECT_EQ(Settings::showSubdirectoriesMenuTimeout.read(reopened), 0.5);
}

TEST(SettingEnumsTest, RawValuesCasesAndHelpers)
{
    EXPECT_EQ(allCases<SettingPosition>().size(), 4u);
    // Widths run from 0 to 13, both included, which makes 14 cases.
    EXPECT_EQ(allCases<SettingTabWidth>().size(), 14u);
    EXPECT_EQ(allCases<SettingWindowHighlightColor>().back(), SettingWindowHighlightColor::graphite);
    EXPECT_EQ(rawValue(SettingPanelOpacity::slightlyTranslucent), 2);
    EXPECT_EQ(settingFromRaw<SettingDefaultAction>(1), SettingDefaultAction::move);
    // The defined raw values end at 1, so 2 gives an empty result and not the nearest case.
    EXPECT_FALSE(settingFromRaw<SettingDefaultAction>(2));
    EXPECT_FALSE(settingFromRaw<SettingWindowHighlightColor>(-1));

    // Unlike settingFromRaw, this conversion has no empty result: 14 and -3 both become width0. A
    // width that is too large is thus not held at 13.
    const std::pair<qint64, SettingTabWidth> widths[] = {{0, SettingTabWidth::width0},
                                                         {1, SettingTabWidth::width1},
                                                         {13, SettingTabWidth::width13},
                                                         {14, SettingTabWidth::width0},
                                                         {-3, SettingTabWidth::width0}};
    for (const auto& [in, out] : widths)
        EXPECT_EQ(settingTabWidthFrom(in), out) << in;

    // The label is not derived from the case name: none is shown as "Translucent".
    EXPECT_EQ(settingLabel(SettingWindowHighlightColor::none), QStringLiteral("Translucent"));
    EXPECT_EQ(settingLabel(SettingWindowHighlightColor::graphite), QStringLiteral("Graphite"));
    EXPECT_EQ(settingLabel(SettingShowActionPanelUsing::control), QStringLiteral("Control key"));
}

} // namespace
