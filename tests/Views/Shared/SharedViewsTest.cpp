/*
 * Exercises the shared view parts with real Qt widgets and images: corner paths, the clickable
 * background sheet, colour schemes, bundled symbols, file icons and the saving of window frames.
 * Drawing is judged by reading pixels from rendered images, input by sending mouse events, and
 * saving by counting the store's change signals while the event loop runs. The colour scheme
 * belongs to the whole application, so the test that changes it sets the system scheme again at
 * its end.
 */
#include "Platform/Paths/LocalPath.h"
#include "Views/Shared/ActivatingBackgroundView.h"
#include "Views/Shared/ColorScheme.h"
#include "Views/Shared/FileIcons.h"
#include "Views/Shared/RoundedCornersShape.h"
#include "Views/Shared/SymbolButton.h"
#include "Views/Shared/Symbols.h"
#include "Views/Shared/WindowFrameAutosave.h"

#include "Platform/DefaultsStore.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLayout>
#include <QPalette>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(RoundedCornersShape, RoundsExactlyTheChosenCorners)
{
    const QRectF rect(0, 0, 100, 60);
    // Just inside each corner, in the order topLeft, topRight, bottomRight, bottomLeft.
    const QPointF corners[] = {{1, 1}, {99, 1}, {99, 59}, {1, 59}};
    // Bit i of the number stands for corners[i]: 9 = 1 + 8 rounds the two left corners, 6 = 2 + 4
    // the two right ones, and 0 and 15 none and all.
    for (const int raw : {0, 15, 9, 6, 1, 4}) {
        const RectCorners chosen = RectCorners::fromInt(raw);
        const QPainterPath path = RoundedCornersShape{10, chosen}.path(rect);
        for (int i = 0; i < 4; ++i) {
            const bool rounded = chosen.testFlag(static_cast<RectCorner>(1 << i));
            // With radius 10 the arc's centre is (10, 10), about 12.7 away from (1, 1), so a
            // rounded corner leaves that point outside and a square one keeps it.
            EXPECT_EQ(path.contains(corners[i]), !rounded) << "corners " << raw << ", corner " << i;
        }
        EXPECT_TRUE(path.contains(QPointF(50, 30)));
        // This point is only 9 from the arc's centre, so rounding the top-left corner must not cut
        // it off; a larger radius than asked for would.
        EXPECT_TRUE(path.contains(QPointF(10, 1)) || !chosen.testFlag(RectCorner::topLeft));
        // Rounding takes nothing from the sides, so the path still reaches all four edges of the
        // rectangle.
        EXPECT_EQ(path.boundingRect(), rect);
    }
}

TEST(ActivatingBackgroundView, AClickActivatesAndADragDoesNot)
{
    ActivatingBackgroundView view;
    view.resize(200, 120);
    int activations = 0;
    QObject::connect(&view, &ActivatingBackgroundView::activated, [&activations] { ++activations; });
    view.show();

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(view.dragged());

    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    // Four times the start distance is clearly a drag, whatever distance the platform sets.
    QTest::mouseMove(&view, QPoint(100 + 4 * QApplication::startDragDistance(), 60));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100 + 4 * QApplication::startDragDistance(), 60));
    EXPECT_TRUE(view.dragged());
    EXPECT_EQ(activations, 1);

    // The next press starts afresh; other buttons never activate.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(100, 60));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
    // The count rises by one over the two clicks, so the right button added nothing, and the flag
    // left by the drag is gone.
    EXPECT_FALSE(view.dragged());
    EXPECT_EQ(activations, 2);
}

TEST(ActivatingBackgroundView, OnlyAResizableViewResizesFromItsEdges)
{
    ActivatingBackgroundView view;
    view.resize(200, 120);
    // Resizing is off until asked for, so even a corner point reports no edges; the same point
    // gives two edges once it is on.
    EXPECT_EQ(view.edgesAt(QPoint(1, 1)), Qt::Edges());
    view.setResizable(true);
    EXPECT_EQ(view.edgesAt(QPoint(1, 1)), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(view.edgesAt(QPoint(199, 60)), Qt::RightEdge);
    EXPECT_EQ(view.edgesAt(QPoint(100, 119)), Qt::BottomEdge);
    EXPECT_EQ(view.edgesAt(QPoint(100, 60)), Qt::Edges());
}

TEST(ActivatingBackgroundView, TheSheetFollowsItsColourOpacityAndSize)
{
    ActivatingBackgroundView view;
    const auto paintWith = [&view](const QColor& window) {
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, window);
        view.setPalette(palette);
    };
    // The image starts fully transparent, so the alpha read back is what the view itself painted.
    const auto rendered = [&view] {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    // Each change between two paintings: the sheet drawn before must not come back.
    view.resize(200, 120);
    paintWith(QColor(200, 40, 40));
    QImage image = rendered();
    EXPECT_NEAR(image.pixelColor(100, 60).red(), 200, 1);
    // 219 of 255 is about 86 percent opacity, the sheet's look before setOpaque(true).
    EXPECT_NEAR(image.pixelColor(100, 60).alpha(), 219, 1); // translucent
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);           // outside the rounded corner

    paintWith(QColor(30, 60, 220));
    image = rendered();
    EXPECT_NEAR(image.pixelColor(100, 60).red(), 30, 1);
    EXPECT_NEAR(image.pixelColor(100, 60).blue(), 220, 1);

    view.setOpaque(true);
    EXPECT_EQ(rendered().pixelColor(100, 60), QColor(30, 60, 220));

    view.resize(320, 200);
    image = rendered();
    // This point lies outside the former 200 by 120 area, so a sheet kept from the old size would
    // leave it transparent.
    EXPECT_EQ(image.pixelColor(250, 150), QColor(30, 60, 220));
    // An opaque sheet still has rounded corners: only its face loses the transparency.
    EXPECT_EQ(image.pixelColor(319, 199).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(ActivatingBackgroundView, FittingBringsAWindowResizedBehindTheLayoutsBackWithinTheContentsSize)
{
    QWidget window;
    auto* background = new ActivatingBackgroundView(&window);
    background->fillWindow(&window);
    auto* content = new QWidget;
    content->setFixedSize(96, 96);
    background->layout()->addWidget(content);
    window.show();
    // The platform window changes size by itself, as it does when it passes to a screen of another scale.
    window.windowHandle()->setMaximumSize(QSize(192, 192));
    window.windowHandle()->resize(192, 192);
    QCoreApplication::processEvents();
    window.hide();
    // The widget must really have taken the wrong size, or the check after fitWindow() would prove
    // nothing.
    ASSERT_EQ(window.size(), QSize(192, 192));

    background->fitWindow();
    EXPECT_EQ(window.size(), QSize(96, 96));
}

// The box of an unchecked check box stands out from the window around it in both looks (its edge at least).
TEST(ColorScheme, AnUncheckedBoxStandsOutFromTheWindowInEitherLook)
{
    for (const SettingCustomColorScheme scheme : {SettingCustomColorScheme::light, SettingCustomColorScheme::dark}) {
        ColorScheme::apply(scheme);
        QWidget window;
        window.setAutoFillBackground(true);
        auto* box = new QCheckBox(QStringLiteral("Launch at login"), &window);
        box->adjustSize();
        window.resize(box->size() + QSize(20, 20));
        box->move(10, 10);
        QStyleOptionButton option;
        option.initFrom(box);
        // The style gives the indicator in the check box's own coordinates; adding the box's
        // position turns them into those of the grabbed window.
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
        const QImage image = window.grab().toImage();
        const int ground = window.palette().color(QPalette::Window).lightness();
        // Holds the largest lightness difference between a pixel of the box and the window. One
        // contrasting edge is enough, so a box filled like the window passes if its outline
        // differs by 40 of 255.
        int most = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                most = std::max(most, std::abs(image.pixelColor(x, y).lightness() - ground));
        EXPECT_GE(most, 40) << rawValue(scheme);
    }
    // The scheme is application-wide, so leaving the dark one in place would reach the tests that
    // run after this.
    ColorScheme::apply(SettingCustomColorScheme::system);
}

TEST(Symbols, EveryNameThePanelsDrawIsBundled)
{
    QStringList names{"circle",
                      "plus.circle",
                      "exclamationmark.triangle.fill",
                      "pin",
                      "pin.fill",
                      "xmark.circle.fill",
                      "chevron.left",
                      "chevron.right",
                      "plus.app",
                      "rectangle.3.group",
                      "paintpalette",
                      "inset.filled.circle",
                      "circle.circle",
                      "delete.left"};
    for (int n = 1; n <= 9; ++n)
        names.append(QStringLiteral("%1.circle").arg(n));
    for (int n = 1; n <= 4; ++n)
        names.append(QStringLiteral("%1.square").arg(n));
    for (const QString& name : names) {
        EXPECT_TRUE(Symbols::exists(name)) << name.toStdString();
        // Something is drawn: the symbol is not blank.
        const QImage image = Symbols::pixmap(name, 24, Qt::black).toImage();
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        // More than 20 of the 576 pixels must carry some ink, which a stray dot would not reach.
        EXPECT_GT(inked, 20) << name.toStdString();
    }
}

TEST(Symbols, AnIconIsDrawnAtTheAskedSizeInThePalettesColourOfItsMode)
{
    EXPECT_TRUE(Symbols::icon(QStringLiteral("no.such.symbol")).isNull());
    const QIcon gear = Symbols::icon(QStringLiteral("gear"));
    ASSERT_FALSE(gear.isNull());
    const QPalette palette = QGuiApplication::palette();
    // An active icon uses the same colour group as a normal one; only the disabled mode reads the
    // Disabled group.
    const struct {
        QIcon::Mode mode;
        QPalette::ColorGroup group;
    } cases[] = {
        {QIcon::Normal, QPalette::Active}, {QIcon::Active, QPalette::Active}, {QIcon::Disabled, QPalette::Disabled}};
    for (const auto& c : cases) {
        for (const int side : {16, 20, 48}) {
            // A device pixel ratio of 1.0 makes the image's pixel size equal the size asked for,
            // on a scaled screen too.
            const QImage image = gear.pixmap(QSize(side, side), 1.0, c.mode).toImage();
            ASSERT_EQ(image.size(), QSize(side, side));
            const QColor expected = palette.color(c.group, QPalette::WindowText);
            int inked = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Smoothed edge pixels are partly transparent and their colour may be rounded,
                    // so only fully opaque pixels are compared.
                    if (pixel.alpha() < 255)
                        continue;
                    ++inked;
                    EXPECT_EQ(pixel.rgb(), expected.rgb()) << side << " mode " << c.mode;
                }
            // Guards the colour check: without enough opaque pixels the loop would pass having
            // compared nothing. At side 16 more than 8 are needed.
            EXPECT_GT(inked, side / 2) << side;
        }
    }
}

TEST(FileIcons, AFolderAndAFileAlwaysHaveAnIconAndNotTheSameOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("notes.quillmarsh-unknown")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QImage folder = workspaceIcon(dir.path()).pixmap(32, 32).toImage();
    const QImage plain = workspaceIcon(file.fileName()).pixmap(32, 32).toImage();
    EXPECT_FALSE(folder.isNull());
    EXPECT_FALSE(plain.isNull());
    EXPECT_NE(folder, plain);

    // A folder whose name is not UTF-8 (Latin-1 "caf\xe9") is a folder too.
    const QByteArray latin1 = QFile::encodeName(dir.path()) + QByteArray("/caf\xe9");
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    // Matching the first folder's image shows that the path still led to the directory on disk.
    EXPECT_EQ(workspaceIcon(pathFromBytes(latin1)).pixmap(32, 32).toImage(), folder);
    ::rmdir(latin1.constData());
}

TEST(WindowFrameAutosave, ADragWritesTheStoreOnceTheWindowRestsAndAHideWritesWhatIsPending)
{
    QTemporaryDir dir;
    DefaultsStore store(dir.filePath(QStringLiteral("store.json")));
    int writes = 0;
    QObject::connect(&store, &DefaultsStore::changed, [&writes](const QString&) { ++writes; });
    QWidget window;
    window.resize(300, 200);
    auto* autosave = new WindowFrameAutosave(&window, QStringLiteral("PanelFrame"), store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window can itself leave a save pending. It is waited out and the count reset, so
    // that only the moves below are counted.
    waitUntil([&] { return !autosave->hasPendingSave(); }, 2000);
    writes = 0;

    // A drag by the background: many moves in a row, each one a rewrite of the whole store if saved at once.
    for (int i = 1; i <= 40; ++i) {
        window.move(100 + 4 * i, 80 + i);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return autosave->hasPendingSave(); }, 2000));
    // The moves have been seen but not stored: saving waits until the window has rested.
    EXPECT_EQ(writes, 0);
    ASSERT_TRUE(waitUntil([&] { return writes > 0; }, 10 * WindowFrameAutosave::restMs));
    // A further rest period gives a second, late write time to appear before the count is checked.
    QTest::qWait(WindowFrameAutosave::restMs + 100);
    EXPECT_EQ(writes, 1);
    // The last of the 40 moves is the one stored: 100 + 4 * 40 = 260 and 80 + 40 = 120.
    EXPECT_EQ(autosave->savedFrame(), QRect(QPoint(260, 120), QSize(300, 200)));

    // Hidden right after a move: the frame is written on the way out.
    window.move(400, 300);
    ASSERT_TRUE(waitUntil([&] { return autosave->hasPendingSave(); }, 2000));
    window.hide();
    // Nothing waits between hiding and this check, so the pending frame has to be written during
    // hide() itself, not by a later timer.
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(autosave->hasPendingSave());
    EXPECT_EQ(autosave->savedFrame(), QRect(QPoint(400, 300), QSize(300, 200)));
}
