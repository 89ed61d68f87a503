/*
 * Drives a real PreferencesView the way a user would and checks what comes out on three sides: the
 * values in a DefaultsStore, the posts on the shared NotificationCenter, and the calls to hooks
 * handed in by the fixture. Tests usually seed the store, open the window, act on widgets found by
 * object name, then compare store, labels and recorded lists. Some write to the store while the
 * window is open, to see it follow changes it did not make. The store lives in a temporary
 * directory of each test, except for one test without a window that works on the process-wide
 * defaults.
 */
#include "Core/Storage/TilesStorageService.h"
#include "Model/Settings.h"
#include "Platform/NotificationCenter.h"
#include "Root/MigrationService.h"
#include "Views/Settings/PreferencesView.h"
#include "fakes/FakePlatform.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One notification as it was received; object is an invalid QVariant when the post carries no
// payload, as with windowReload.
struct Posted {
    QString name;
    QVariant object;
};

// The view gets references, pointers and lambdas into this fixture, so the store, the fakes and
// the recording lists must outlive it.
struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<DefaultsStore> store;
    // Shared with the view's environment, so a test can change failWith or enabled after opening
    // and the window meets the new state at its next call.
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    FakeGlobalShortcut shortcut;
    QList<Posted> posts;
    // One entry per hook call in call order, so comparing a whole list also catches repeated
    // calls.
    QList<bool> controlOpaque, actionOpaque;
    // Stays empty after open(false), where the default hook is used instead of the recording one.
    QList<SettingCustomColorScheme> appearances;
    // Declared last, since members are destroyed in reverse order: even without TearDown the view
    // would go before what it refers to.
    std::unique_ptr<PreferencesView> view;

    void SetUp() override
    {
        store = std::make_unique<DefaultsStore>(dir.filePath(QStringLiteral("settings.json")));
        // The center serves as its own context object and lives beyond the test, so this
        // connection does not end with the fixture whose pointer the lambda holds. TearDown has to
        // cut it.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &NotificationCenter::shared(),
                         [this](const QString& name, const QVariant& object) {
                             posts.append({name, object});
                         });
    }
    void TearDown() override
    {
        // The window goes while the store, the fakes and the lists its hooks append to still
        // exist.
        view.reset();
        // With null for receiver and method, Qt drops each connection to posted, whoever made it,
        // not just the one from SetUp.
        QObject::disconnect(&NotificationCenter::shared(), &NotificationCenter::posted, nullptr, nullptr);
    }

    // Opens a fresh window on the current store. The new view is built before the assignment
    // destroys the old one, so for a moment both are on the same store. The returned reference is
    // good until the next open or TearDown. Passing false keeps the default applyAppearance, which
    // changes the application's palette.
    PreferencesView& open(bool withAppearanceHook = true)
    {
        SettingsGeneralView::Environment general;
        general.loginItem = loginItem;
        general.shortcut = &shortcut;
        AppearanceView::Environment appearance;
        appearance.setControlPanelOpaque = [this](bool o) { controlOpaque.append(o); };
        appearance.setActionPanelOpaque = [this](bool o) { actionOpaque.append(o); };
        if (withAppearanceHook)
            appearance.applyAppearance = [this](SettingCustomColorScheme s) { appearances.append(s); };
        else
            appearance = [&] {
                // Starts from the default environment and replaces just the two opacity hooks, so
                // those calls are still recorded while applyAppearance stays the real one.
                AppearanceView::Environment env = AppearanceView::defaultEnvironment();
                env.setControlPanelOpaque = appearance.setControlPanelOpaque;
                env.setActionPanelOpaque = appearance.setActionPanelOpaque;
                return env;
            }();
        view = std::make_unique<PreferencesView>(*store, general, appearance);
        view->show();
        return *view;
    }

    // Looks a widget up by object name and type; a widget of another class under that name counts
    // as missing. The check is EXPECT_NE because the fatal ASSERT macros work only in functions
    // returning void.
    template <typename W>
    W* find(const char* name)
    {
        W* w = view->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString comboText(const char* name) { return find<QComboBox>(name)->currentText(); }
    // Picks an entry by its exact, case-sensitive text. A missing text fails the test, but
    // ASSERT_GE returns from this helper alone and the calling test goes on.
    void choose(const char* name, const QString& text)
    {
        QComboBox* box = find<QComboBox>(name);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << qPrintable(text);
        box->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
        // sent by hand. It goes out even if the index did not change, which lets tests choose the
        // entry already shown.
        Q_EMIT box->activated(index);
    }
    // Counts since SetUp, because posts is not cleared in between: later expectations in a test
    // are running totals, not increments.
    int postsNamed(const QString& name) const
    {
        return int(std::count_if(posts.begin(), posts.end(), [&](const Posted& p) { return p.name == name; }));
    }
};

TEST_F(SettingsFixture, AnEmptyStoreShowsEveryDefaultAndWritesNothing)
{
    // The spy exists before the window does, so a write made while the widgets are being filled
    // would be counted too.
    QSignalSpy writes(store.get(), &DefaultsStore::changed);
    open();
    EXPECT_EQ(view->width(), 640);
    EXPECT_EQ(view->tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(view->tabs()->tabText(1), QStringLiteral("Appearance"));

    EXPECT_EQ(comboText("positionLeft"), QStringLiteral("Top"));
    EXPECT_EQ(comboText("positionRight"), QStringLiteral("None"));
    EXPECT_EQ(comboText("defaultAction"), QStringLiteral("Move"));
    EXPECT_EQ(comboText("showActionPanelUsing"), QStringLiteral("Off"));
    EXPECT_TRUE(find<QCheckBox>("playSounds")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("showSubdirectories")->isChecked());
    EXPECT_EQ(find<QLabel>("delayLabel")->text(), QStringLiteral("1 s"));
    EXPECT_FALSE(find<QCheckBox>("showAtScreenCenter")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("showPanelAtLaunch")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("pinPanelAtLaunch")->isChecked());
    // Disabled because showing the panel at launch is off by default, and pinning depends on it.
    EXPECT_FALSE(find<QCheckBox>("pinPanelAtLaunch")->isEnabled());
    EXPECT_EQ(comboText("checkForUpdates"), QStringLiteral("Automatically"));
    EXPECT_FALSE(find<QCheckBox>("updateBetaChannelOn")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("launchAtLogin")->isChecked());

    EXPECT_EQ(comboText("appearance"), QStringLiteral("System"));
    EXPECT_EQ(comboText("tabSize"), QStringLiteral("Small"));
    EXPECT_EQ(find<QSlider>("tabWidth")->value(), 0);
    EXPECT_EQ(find<QLabel>("tabWidthValue")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLabel>("highlightCaption")->text(), QStringLiteral("Translucent"));
    EXPECT_EQ(comboText("panelOpacity"), QStringLiteral("Translucent"));

    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(store->keys().isEmpty());
    // Filling the widgets must not pass for a user's change: no post and no hook call may come
    // from opening alone.
    EXPECT_TRUE(posts.isEmpty());
    EXPECT_TRUE(controlOpaque.isEmpty());
    EXPECT_TRUE(appearances.isEmpty());
}

// The drag watcher opens the action panel only for a stored 1: the window shows "Off" for everything else, a key
// never stored among them, and a choice stores the number the watcher reads.
TEST_F(SettingsFixture, TheActionPanelKeyShowsWhatTheDragWatcherActsOn)
{
    // An empty stored means that the key is removed before the window opens, as opposed to a
    // stored 0.
    struct Case {
        std::optional<QVariant> stored;
        const char* shown;
    };
    const Case cases[] = {
        {std::nullopt, "Off"},
        {QVariant(0), "Off"},
        {QVariant(1), "Control key"},
        {QVariant(7), "Off"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            store->setValue(Settings::showActionPanelUsing.name(), *c.stored);
        else
            store->remove(Settings::showActionPanelUsing.name());
        // A new window for each case, so the text comes from reading the store at construction and
        // not from following a change.
        open();
        EXPECT_EQ(comboText("showActionPanelUsing"), QString::fromLatin1(c.shown))
            << (c.stored ? c.stored->toInt() : -1);
    }
    // The last case left 7 in the store, shown as "Off". Choosing "Control key" replaces it with
    // 1, and "Off" then writes an explicit 0 instead of removing the key.
    choose("showActionPanelUsing", QStringLiteral("Control key"));
    EXPECT_EQ(store->integerValue(Settings::showActionPanelUsing.name()), 1);
    choose("showActionPanelUsing", QStringLiteral("Off"));
    EXPECT_EQ(store->integerValue(Settings::showActionPanelUsing.name()), 0);
}

TEST_F(SettingsFixture, TheDefaultActionHelpNamesTheModifierKeyOfThisDesktop)
{
    open();
    QStringList texts;
    // Gathers the text of every label in the row, so the test does not depend on which label holds
    // the help, and a failure can print them all.
    for (const QLabel* label : find<QWidget>("defaultActionRow")->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Use the Alt key to shift to the other action")))
        << qPrintable(texts.join(u'|'));
}

// The running total of reloads goes 0, 1, 1, 2: choosing the value already in effect, whether
// default or stored, posts nothing, while a change made past the window posts like one made in it.
TEST_F(SettingsFixture, TabPositionsPostOneReloadPerRealChangeWhateverMadeIt)
{
    open();
    choose("positionLeft", QStringLiteral("Top")); // the default already shown
    EXPECT_EQ(postsNamed(Notifications::windowReload), 0);
    // Choosing the default that is already shown does not store it either, so the key stays
    // absent.
    EXPECT_FALSE(store->contains(QStringLiteral("positionLeft")));

    choose("positionLeft", QStringLiteral("Bottom"));
    EXPECT_EQ(postsNamed(Notifications::windowReload), 1);
    EXPECT_EQ(store->integerValue(QStringLiteral("positionLeft")), 3);
    choose("positionLeft", QStringLiteral("Bottom"));
    EXPECT_EQ(postsNamed(Notifications::windowReload), 1);

    Settings::positionRight.write(SettingPosition::center, *store); // an outside write redraws and posts
    EXPECT_EQ(comboText("positionRight"), QStringLiteral("Center"));
    EXPECT_EQ(postsNamed(Notifications::windowReload), 2);
    // A reload carries no object; the receiver learns only that something about the positions
    // changed.
    EXPECT_FALSE(posts.last().object.isValid());
}

// The cases pin the range at 0.2 to 1.5 s with steps of 0.1. At either end a click writes nothing
// at all, not even the same value again. With no stored value the step starts from the default of
// 1 s, giving 0.9.
TEST_F(SettingsFixture, TheDelayStepperKeepsTenthsWithinItsBounds)
{
    struct Case {
        std::optional<double> stored;
        const char* button;
        std::optional<double> expected; // nullopt: nothing written
        QString label;
    };
    const Case cases[] = {
        {0.2, "delayDown", std::nullopt, QStringLiteral("0.2 s")},
        {1.5, "delayUp", std::nullopt, QStringLiteral("1.5 s")},
        {1.0, "delayDown", 0.9, QStringLiteral("0.9 s")},
        {std::nullopt, "delayDown", 0.9, QStringLiteral("0.9 s")},
        {0.2, "delayUp", 0.3, QStringLiteral("0.3 s")},
    };
    const QString key = QStringLiteral("showSubdirectoriesMenuTimeout");
    for (const Case& c : cases) {
        // Clearing first makes the nullopt case start from a missing key instead of the previous
        // case's value.
        store->clear();
        if (c.stored)
            store->setValue(key, *c.stored);
        open();
        // Created after the seeding and the opening, so it counts the click's writes alone.
        QSignalSpy writes(store.get(), &DefaultsStore::changed);
        find<QToolButton>(c.button)->click();
        EXPECT_EQ(writes.count(), c.expected ? 1 : 0) << c.button;
        if (c.expected) {
            // EXPECT_EQ compares doubles exactly, so the stepper must store the double nearest to
            // the tenth: a plain 0.2 + 0.1 would not equal 0.3.
            EXPECT_EQ(store->doubleValue(key), *c.expected);
        }
        EXPECT_EQ(find<QLabel>("delayLabel")->text(), c.label);
    }
    // From 0.2 upwards in steps: exact tenths all the way, never 0.30000000000000004.
    store->setValue(key, 0.2);
    open();
    // Thirteen clicks lead from 0.2 to 1.5; the remaining seven meet the upper bound and must
    // leave the value there.
    for (int i = 0; i < 20; ++i)
        find<QToolButton>("delayUp")->click();
    EXPECT_EQ(store->doubleValue(key), 1.5);
}

// The stored pin value and the enabled state are separate: the box stays checked while it is
// disabled, and turning the panel option on and off again changes only whether it can be clicked.
TEST_F(SettingsFixture, PinFollowsShowPanelAtLaunchAndKeepsItsValue)
{
    Settings::pinPanelAtLaunch.write(true, *store);
    open();
    QCheckBox* show = find<QCheckBox>("showPanelAtLaunch");
    QCheckBox* pin = find<QCheckBox>("pinPanelAtLaunch");
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_TRUE(pin->isChecked());
    show->click();
    EXPECT_TRUE(pin->isEnabled());
    show->click();
    EXPECT_FALSE(pin->isEnabled());
    EXPECT_EQ(store->boolValue(QStringLiteral("pinPanelAtLaunch")), true);
}

// The match is case-sensitive and anchored at the start of the key: "xbd_x" has the prefix further
// in and "BD_upper" has it in capitals, so both stay.
TEST_F(SettingsFixture, ResetSecureUrlsRemovesOnlyKeysThatBeginWithTheBookmarkPrefix)
{
    const QString bookmark = QStringLiteral("bd_file:///home/u/My%20Docs/");
    for (const QString& key : {bookmark, QStringLiteral("xbd_x"), QStringLiteral("tc"), QStringLiteral("BD_upper")})
        store->setValue(key, QByteArray("x"));
    store->setValue(QStringLiteral("playSounds"), false);
    open();
    view->findChild<QAction*>(QStringLiteral("resetSecureURLs"))->trigger();
    QStringList keys = store->keys();
    // Sorting makes the comparison independent of the order in which the store lists its keys;
    // QString puts capitals before small letters, hence "BD_upper" first.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"BD_upper", "playSounds", "tc", "xbd_x"}));
    EXPECT_TRUE(posts.isEmpty());
}

// Seeds non-default values, a shortcut, a bookmark and a version, then resets with the window
// open, so each row has to fall back to its default by following the store.
TEST_F(SettingsFixture, ResetUserDefaultsRedrawsEveryRowAndKeepsTheDataVersion)
{
    Settings::positionLeft.write(SettingPosition::bottom, *store);
    Settings::playSounds.write(false, *store);
    Settings::showSubdirectoriesMenuTimeout.write(0.5, *store);
    Settings::showPanelAtLaunch.write(true, *store);
    Settings::appearance.write(SettingCustomColorScheme::dark, *store);
    Settings::tabWidth.write(SettingTabWidth::width7, *store);
    Settings::windowHighlightColor.write(SettingWindowHighlightColor::green, *store);
    Settings::panelOpacity.write(SettingPanelOpacity::solid, *store);
    store->setValue(kShowPanelShortcutKey, QStringLiteral("Ctrl+Alt+P"));
    store->setValue(QStringLiteral("bd_file:///x/"), QByteArray("b"));
    store->setValue(QStringLiteral("currentVersion"), QStringLiteral("2.4"));
    open();
    EXPECT_EQ(find<QKeySequenceEdit>("shortcutRecorder")->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+P")));

    view->findChild<QAction*>(QStringLiteral("resetUserDefaults"))->trigger();

    // The shortcut and the bookmark go as well; the version is the one key left, and it holds
    // MigrationService::currentDataVersion.
    EXPECT_EQ(store->keys(), QStringList{QStringLiteral("currentVersion")});
    EXPECT_EQ(store->stringValue(QStringLiteral("currentVersion")), MigrationService::currentDataVersion);
    EXPECT_EQ(comboText("positionLeft"), QStringLiteral("Top"));
    EXPECT_TRUE(find<QCheckBox>("playSounds")->isChecked());
    EXPECT_EQ(find<QLabel>("delayLabel")->text(), QStringLiteral("1 s"));
    // Enabled until the reset by the stored showPanelAtLaunch; with that back at its default of
    // off, pinning is locked again.
    EXPECT_FALSE(find<QCheckBox>("pinPanelAtLaunch")->isEnabled());
    EXPECT_TRUE(find<QKeySequenceEdit>("shortcutRecorder")->keySequence().isEmpty());
    EXPECT_EQ(comboText("appearance"), QStringLiteral("System"));
    EXPECT_EQ(find<QSlider>("tabWidth")->value(), 0);
    EXPECT_EQ(find<QLabel>("highlightCaption")->text(), QStringLiteral("Translucent"));
    EXPECT_EQ(comboText("panelOpacity"), QStringLiteral("Translucent"));
    // The resets reach the running windows like any other change.
    EXPECT_EQ(postsNamed(Notifications::windowReload), 1);
    // Only the latest call is checked here, since what counts is the state the windows end up in.
    EXPECT_EQ(appearances.last(), SettingCustomColorScheme::system);
    EXPECT_EQ(controlOpaque.last(), false);
    EXPECT_EQ(actionOpaque.last(), false);
}

// Uses the process-wide defaults because TilesStorageService is called without a store, and clears
// them at both ends to keep its data apart from other tests.
TEST(ResetUserDefaults, TheNextLaunchFindsTheSetsInMemoryUnchanged)
{
    DefaultsStore& shared = sharedDefaults();
    shared.clear();
    Tile tile;
    tile.id = QUuid::createUuid();
    tile.size = TileSize{2, 2};
    tile.position = TilePosition{2, 0};
    tile.tint = TileColor::red;
    TilesConfig set;
    set.tiles = {tile};
    TilesStorageService::saveTilesConfig(1, set);
    // Marks the data as being in the current format before the reset, as on an installation that
    // has already been migrated.
    Settings::currentVersion.write(MigrationService::currentDataVersion, shared);

    SettingsGeneralView::resetUserDefaults(shared);
    // The order is the point of the test: the set is written after the reset and before migrate,
    // which must then leave its tint and position as they were saved.
    TilesStorageService::saveTilesConfig(1, set); // the set still on screen is saved at its next edit
    MigrationService().migrate();                 // the next launch

    const std::optional<TilesConfig> stored = TilesStorageService::loadTilesConfig(1);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->tiles.size(), 1);
    EXPECT_EQ(stored->tiles.first().tint, TileColor::red);
    EXPECT_EQ(stored->tiles.first().position, (TilePosition{2, 0}));
    shared.clear();
}

TEST_F(SettingsFixture, TheRecorderStoresOneChordAndShowsACombinationInUse)
{
    open();
    auto* recorder = find<QKeySequenceEdit>("shortcutRecorder");
    recorder->setFocus();
    // Recording ends a moment after the last key goes up.
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier);
    // The store is written only when recording ends, so the test has to run the event loop and
    // wait.
    EXPECT_TRUE(waitUntil([&] { return store->contains(kShowPanelShortcutKey); }));
    EXPECT_EQ(store->stringValue(kShowPanelShortcutKey), QStringLiteral("Ctrl+K"));
    // Two chords in a row: the first one is the combination, never a sequence of two.
    QTest::keyClick(recorder, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(recorder, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(store->stringValue(kShowPanelShortcutKey), QStringLiteral("Ctrl+K")) << "kept while recording";
    // Waits for any value other than the old one, not for the expected one, so a wrong combination
    // shows up in the next comparison instead of as a timeout.
    EXPECT_TRUE(waitUntil([&] { return store->stringValue(kShowPanelShortcutKey) != QStringLiteral("Ctrl+K"); }));
    EXPECT_EQ(store->stringValue(kShowPanelShortcutKey), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(recorder->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+P")));

    QLabel* problem = find<QLabel>("shortcutProblem");
    // isHidden asks for the label's own flag and, unlike isVisible, does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(problem->isHidden());
    Q_EMIT shortcut.registrationFailed(QKeySequence(QStringLiteral("Ctrl+Alt+P")), QStringLiteral("in use"));
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), QStringLiteral("in use"));

    // Clearing takes effect at once, without the wait a recording needs. It removes the key
    // instead of storing an empty text, and takes the old problem message away too.
    recorder->findChild<QToolButton*>()->click(); // the clear button
    EXPECT_FALSE(store->contains(kShowPanelShortcutKey));
    EXPECT_TRUE(recorder->keySequence().isEmpty());
    EXPECT_TRUE(problem->isHidden());
}

TEST_F(SettingsFixture, ARecordingThatCatchesNoKeyKeepsTheRecordedCombination)
{
    store->setValue(kShowPanelShortcutKey, QStringLiteral("Ctrl+Alt+K"));
    open();
    auto* recorder = find<QKeySequenceEdit>("shortcutRecorder");
    recorder->setFocus();
    // The recorded combination tried out in the recorder: its key goes to the grab that now holds it, so only
    // Control and Alt reach the recorder.
    QTest::keyPress(recorder, Qt::Key_Control);
    QTest::keyPress(recorder, Qt::Key_Alt, Qt::ControlModifier);
    QTest::keyRelease(recorder, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyRelease(recorder, Qt::Key_Control, Qt::ControlModifier);
    // The stored value is not meant to change, so there is nothing in the store to wait for; the
    // end of the recording is the signal that it had its chance to overwrite the value.
    QSignalSpy finished(recorder, &QKeySequenceEdit::editingFinished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    // A recording that ends empty is not a request to clear: the key stays, and the recorder shows
    // the stored combination again.
    EXPECT_EQ(store->stringValue(kShowPanelShortcutKey), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(recorder->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
}

TEST_F(SettingsFixture, LaunchAtLoginFollowsTheLoginItemAndShowsItsStateAgainOnFailure)
{
    open();
    QCheckBox* login = find<QCheckBox>("launchAtLogin");
    login->click();
    EXPECT_TRUE(loginItem->enabled);
    EXPECT_TRUE(login->isChecked());

    // A non-empty text makes the fake refuse the change. The click has already unchecked the box
    // by then, so the window must set it back to the item's real state.
    loginItem->failWith = QStringLiteral("read-only folder");
    login->click();
    EXPECT_TRUE(loginItem->enabled);
    EXPECT_TRUE(login->isChecked());
    // Told in the window, not only in the log.
    QLabel* problem = find<QLabel>("launchAtLoginProblem");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("read-only folder"))) << qPrintable(problem->text());
    loginItem->failWith.clear();
    // This click succeeds and turns the item off, which also removes the message; the next one
    // turns it on again.
    login->click();
    EXPECT_FALSE(problem->isVisible());
    login->click();
    EXPECT_TRUE(login->isChecked());

    loginItem->failWith.clear();
    loginItem->enabled = false; // changed elsewhere: the tab reads it again when shown
    // Setting the fake's field notifies nobody, so it takes a hide and show to make the window
    // read the state again.
    view->hide();
    view->show();
    EXPECT_FALSE(login->isChecked());
}

TEST_F(SettingsFixture, TheTabWidthSliderStoresAndPostsEachStep)
{
    open();
    QSlider* slider = find<QSlider>("tabWidth");
    for (int v = 1; v <= 13; ++v)
        slider->setValue(v);
    // Setting the value it already has makes the slider emit nothing, so the count stays at 13.
    slider->setValue(13);
    // Fatal on a mismatch, because the loop below indexes posts by step: step v is expected at v -
    // 1.
    ASSERT_EQ(postsNamed(Notifications::tabResize), 13);
    for (int v = 1; v <= 13; ++v) {
        const QVariant object = posts.at(v - 1).object;
        // Width and size share the name tabResize; the type of the object is what tells a receiver
        // which of the two changed.
        ASSERT_EQ(object.metaType(), QMetaType::fromType<SettingTabWidth>());
        EXPECT_EQ(rawValue(object.value<SettingTabWidth>()), v);
    }
    EXPECT_EQ(store->integerValue(QStringLiteral("tabWidth")), 13);
    EXPECT_EQ(find<QLabel>("tabWidthValue")->text(), QStringLiteral("13"));

    choose("tabSize", QStringLiteral("Large"));
    ASSERT_EQ(postsNamed(Notifications::tabResize), 14);
    EXPECT_EQ(posts.last().object.value<SettingTabSize>(), SettingTabSize::large);
    EXPECT_EQ(posts.last().object.metaType(), QMetaType::fromType<SettingTabSize>());
}

// A stored 2 matches no entry of the box, so the box shows no selection rather than a wrong one.
TEST_F(SettingsFixture, PanelOpacityReachesBothPanelsAndAnUnofferedCaseSelectsNothing)
{
    store->setValue(QStringLiteral("panelOpacity"), 2);
    open();
    EXPECT_EQ(find<QComboBox>("panelOpacity")->currentIndex(), -1);
    EXPECT_TRUE(controlOpaque.isEmpty());

    choose("panelOpacity", QStringLiteral("Solid"));
    choose("panelOpacity", QStringLiteral("Translucent"));
    // Solid maps to true and Translucent to false, and each choice reaches each panel exactly
    // once.
    EXPECT_EQ(controlOpaque, (QList<bool>{true, false}));
    EXPECT_EQ(actionOpaque, (QList<bool>{true, false}));

    store->setValue(QStringLiteral("panelOpacity"), 2); // not solid
    EXPECT_EQ(controlOpaque.last(), false);
}

// Translucent is the default with raw value 0; coming after Graphite, its click has to change both
// the stored 9 and the caption back.
TEST_F(SettingsFixture, SwatchesStoreTheirCaseAndTheCaptionNamesIt)
{
    open();
    const struct {
        const char* swatch;
        int raw;
        QString caption;
    } cases[] = {
        {"swatch_Graphite", 9, QStringLiteral("Graphite")},
        {"swatch_Translucent", 0, QStringLiteral("Translucent")},
        {"swatch_Pink", 4, QStringLiteral("Pink")},
    };
    for (const auto& c : cases) {
        find<QAbstractButton>(c.swatch)->click();
        EXPECT_EQ(store->integerValue(QStringLiteral("windowHighlightColor")), c.raw);
        EXPECT_EQ(find<QLabel>("highlightCaption")->text(), c.caption);
    }
    // The highlight color is not a matter of tab size, so none of the clicks may ask the tabs to
    // resize.
    EXPECT_EQ(postsNamed(Notifications::tabResize), 0);
}

// Runs with the default appearance hook, so the choices really change the palette of the whole
// application.
TEST_F(SettingsFixture, DarkThenSystemGivesTheDesktopsPaletteBack)
{
    // Read before the window opens, as the reference for what "System" has to restore.
    const QColor systemWindow = QApplication::palette().color(QPalette::Window);
    open(false);
    choose("appearance", QStringLiteral("Dark"));
    // Lightness runs from 0 to 255; the bounds of 80 and 200 require clearly dark and clearly
    // light without fixing exact colors.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    choose("appearance", QStringLiteral("Light"));
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
    // Besides being the check itself, ending on "System" leaves later tests in this process the
    // palette they expect.
    choose("appearance", QStringLiteral("System"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), systemWindow);
}

} // namespace
