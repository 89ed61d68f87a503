/*
 * Builds the about, update, welcome, acknowledgements and roadmap screens and reads their texts,
 * tabs and links back. Labels are found by object name or through accessors of the views, so the
 * names must match on both sides. Links are followed by emitting linkActivated by hand, and a
 * lambda passed in as the opener collects the addresses instead of opening them. Most expected
 * texts are spelled out here, while the version and the acknowledgement details are taken from the
 * bundle and ProductData.
 */
#include "Platform/MainBundle.h"
#include "Views/Info/AboutView.h"
#include "Views/Info/AcknowledgementsView.h"
#include "Views/Info/InfoWidgets.h"
#include "Views/Info/RoadmapView.h"
#include "Views/Info/UpdateInfoView.h"
#include "Views/Info/UpdateInfoWhatsNewView.h"
#include "Views/Info/WelcomeView.h"
#include "Views/Shared/ProductData.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

QStringList tabLabels(const QTabWidget* tabs)
{
    QStringList labels;
    for (int i = 0; i < tabs->count(); ++i)
        labels.append(tabs->tabText(i));
    return labels;
}

QString labelText(const QWidget* view, const char* name)
{
    const auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label gives a text that no check expects, so the test fails with a readable
    // message instead of crashing on null.
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(InfoScreens, TabsOpenOnTheirFirstTagAndSwitchByTag)
{
    AboutView about({});
    EXPECT_EQ(tabLabels(about.tabs()), (QStringList{"What's new", "Roadmap", "More apps", "Acknowledgements"}));
    EXPECT_EQ(about.tabs()->tags(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(about.tabs()->currentTag(), 1);
    // Takes a tag, not a tab index: tag 4 is the fourth tab, which has index 3.
    EXPECT_TRUE(about.tabs()->selectTag(4));
    EXPECT_EQ(about.tabs()->currentWidget()->objectName(), QStringLiteral("AcknowledgementsView"));
    // An unknown tag is refused and leaves the selection alone, so tag 4 is still current
    // afterwards.
    EXPECT_FALSE(about.tabs()->selectTag(9));
    EXPECT_EQ(about.tabs()->currentTag(), 4);

    UpdateInfoView update({});
    EXPECT_EQ(tabLabels(update.tabs()), (QStringList{"What's new", "Roadmap", "More apps"}));
    EXPECT_EQ(update.tabs()->tags(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(update.tabs()->currentTag(), 1);

    WelcomeView welcome({});
    EXPECT_EQ(tabLabels(welcome.tabs()), QStringList{"More apps"});
}

TEST(InfoScreens, TitlesAndVersionLines)
{
    // Read from the bundle at run time, so a new version number needs no change here.
    const QString version = QStringLiteral("Version v") + bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));
    UpdateInfoView update({});
    // The two parts are joined with nothing between them, so the space before "updated" has to be
    // inside one of the labels.
    EXPECT_EQ(labelText(&update, "titleFirst") + labelText(&update, "titleSecond"),
              QStringLiteral("Quillmarsh updated"));
    EXPECT_EQ(labelText(&update, "version"), version);
    WelcomeView welcome({});
    EXPECT_EQ(labelText(&welcome, "titleFirst") + labelText(&welcome, "titleSecond"),
              QStringLiteral("Welcome to Quillmarsh"));
    EXPECT_EQ(labelText(&welcome, "version"), version);
    AboutView about({});
    EXPECT_EQ(labelText(&about, "productName"), QStringLiteral("Quillmarsh"));
    EXPECT_EQ(labelText(&about, "version"), version);
    // Only the second part of the update title is secondary, only the first of the welcome title.
    EXPECT_EQ(update.findChild<QLabel*>(QStringLiteral("titleSecond"))->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_NE(update.findChild<QLabel*>(QStringLiteral("titleFirst"))->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_EQ(welcome.findChild<QLabel*>(QStringLiteral("titleFirst"))->foregroundRole(), QPalette::PlaceholderText);
}

TEST(InfoScreens, ReleaseNotesAreTheThreeLines)
{
    UpdateInfoWhatsNewView notes;
    QStringList shown;
    // Takes in every label below the view, so an added heading fails the test just as a missing or
    // reordered line does.
    for (const QLabel* l : notes.findChildren<QLabel*>())
        shown.append(l->text());
    EXPECT_EQ(shown, (QStringList{"• feat: Use shortcut to bring hidden panel to front",
                                  "• feat: Updated app icon for macOS 26 Tahoe",
                                  "• fix: Incorrect naming of iCloud Drive folders"}));
}

TEST(Acknowledgements, ThirteenSortedEntriesWithOnlyTheAddressAsALink)
{
    QList<QUrl> opened;
    AcknowledgementsView view([&](const QUrl& url) { opened.append(url); });
    const QList<AcknowledgementsEntryView*> entries = view.entries();
    ASSERT_EQ(entries.size(), 13);
    QStringList names;
    for (const AcknowledgementsEntryView* e : entries)
        names.append(e->property("lib").toString());
    // The order has to ignore case. A plain comparison puts capitals before small letters, so
    // "Zlib" would come before "alpha".
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_TRUE(names.contains(QStringLiteral("Qt")));

    // Pairs the first record of the data with the first entry shown, so both have to begin with
    // the same library.
    const ProductData::Acknowledgement& first = ProductData::shared().acknowledgements.first();
    EXPECT_EQ(entries.first()->captionText(),
              QStringLiteral("Copyright @ ") + first.author + QStringLiteral(" (") + first.link + QStringLiteral(")"));
    const QList<QLabel*> labels = entries.first()->findChildren<QLabel*>();
    // Exactly one label may be set to rich text, the one with the link. The check reads the format
    // that was set: a label left at Qt's default, AutoText, is not counted even if its text looks
    // like markup.
    EXPECT_EQ(
        std::count_if(labels.begin(), labels.end(), [](const QLabel* l) { return l->textFormat() == Qt::RichText; }),
        1);
    Q_EMIT entries.first()->linkLabel()->linkActivated(first.link);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(first.link)});
}

TEST(InfoLinks, OpenOnlyHttpsAndMailtoAndShowLabelsAsText)
{
    QList<QUrl> opened;
    const UrlOpener opener = [&](const QUrl& url) { opened.append(url); };
    const struct {
        QString url;
        bool opens;
    } cases[] = {{QStringLiteral("https://example.org/x"), true},
                 {QStringLiteral("mailto:someone@example.org"), true},
                 {QStringLiteral("http://example.org/"), false},
                 {QStringLiteral("file:///etc/passwd"), false},
                 {QStringLiteral("myapp://updateInfo"), false}};
    for (const auto& c : cases) {
        // The list is shared by all cases, so it is emptied to make each count 0 or 1 for this
        // address alone.
        opened.clear();
        // The label text holds markup and an ampersand on purpose. Both must arrive escaped, since
        // the link label is rich text and would otherwise show "label" in bold.
        QLabel* link = InfoWidgets::link(QStringLiteral("<b>label</b> & more"), QUrl(c.url), opener);
        EXPECT_TRUE(link->text().contains(QStringLiteral("&lt;b&gt;label&lt;/b&gt; &amp; more")));
        // With this property on, QLabel would open the address by itself and never ask the opener,
        // so the scheme check would be passed by.
        EXPECT_FALSE(link->openExternalLinks());
        Q_EMIT link->linkActivated(c.url);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << qPrintable(c.url);
        // The label was made without a parent, so nothing else deletes it.
        delete link;
    }
}

TEST(Roadmap, BuiltInDataAndCards)
{
    const QList<RoadmapEntry> done = Roadmap::doneEntries();
    QStringList titles;
    for (const RoadmapEntry& e : done)
        titles.append(e.text);
    EXPECT_EQ(titles, (QStringList{"Full Keyboard support", "Favorite management #2", "Favorite management #1",
                                   "Support for network drives", "Show progress for file transfer"}));
    EXPECT_EQ(done.at(1).bulletPoints, QStringList{"switch beteen sets of favorites"});
    EXPECT_EQ(done.at(3).labelText, QStringLiteral("v2.1"));
    // QColor stores alpha as an integer, so 0.7 need not come back exactly. Rounded to 8 bits it
    // would be 178/255 or 179/255, about 0.698 or 0.702, and both are within the tolerance.
    EXPECT_NEAR(done.at(3).labelColor->alphaF(), 0.7, 0.01);
    EXPECT_NEAR(Roadmap::inProgressEntries().first().labelColor->alphaF(), 0.5, 0.01);
    EXPECT_EQ(Roadmap::plannedEntries().first().bulletPoints,
              (QStringList{"OneDrive", "Google Drive", "iCloud drive"}));

    RoadmapView view;
    // Asserted first, because the checks below reach into the columns by index: 0 is Planned and 2
    // is Done.
    ASSERT_EQ(view.columns().size(), 3);
    QStringList columnTitles;
    for (const RoadmapColumnView* c : view.columns())
        columnTitles.append(c->findChild<QLabel*>(QStringLiteral("columnTitle"))->text());
    EXPECT_EQ(columnTitles, (QStringList{"Planned", "In Progress", "Done"}));

    const RoadmapEntryView* planned = view.columns().at(0)->cards().first();
    EXPECT_EQ(planned->pill(), nullptr) << "a label text without a colour shows no pill";
    // The dash is added by the card: the entry itself holds just "OneDrive".
    EXPECT_EQ(planned->detailLines().first()->text(), QStringLiteral("- OneDrive"));
    // The last card of the Done column stands for the last of doneEntries(), so the cards keep the
    // order of the data. It has no bullet points and so no detail lines.
    const RoadmapEntryView* progress = view.columns().at(2)->cards().last();
    EXPECT_EQ(progress->property("entryTitle").toString(), QStringLiteral("Show progress for file transfer"));
    EXPECT_TRUE(progress->detailLines().isEmpty());
    // The pill can be null, as on the planned card above, so this has to hold before its text is
    // read.
    ASSERT_NE(progress->pill(), nullptr);
    EXPECT_EQ(progress->pill()->text(), QStringLiteral("v2.1"));
}

TEST(Roadmap, ALongTitleWrapsInsteadOfBeingCut)
{
    RoadmapEntry entry;
    entry.text = QStringLiteral("A very long roadmap title that cannot fit on one line of a narrow card");
    entry.labelText = QStringLiteral("v9");
    entry.labelColor = QColor(Qt::green);
    RoadmapEntryView card(entry);
    // heightForWidth() gives -1 when the height does not depend on the width, and then the size
    // hint is used.
    card.resize(160, card.heightForWidth(160) > 0 ? card.heightForWidth(160) : card.sizeHint().height());
    card.show();
    // Asked again after show(), when the card has been laid out at a width of 160, so that the
    // height allows for the wrapped title.
    card.resize(160, card.minimumSizeHint().height());
    const QLabel* title = card.findChild<QLabel*>(QStringLiteral("cardTitle"));
    EXPECT_TRUE(title->wordWrap());
    // The card must need more than two text lines of height. With a line height of 16, say, that
    // is more than 32.
    EXPECT_GT(card.minimumSizeHint().height(), 2 * title->fontMetrics().height());
}

} // namespace
