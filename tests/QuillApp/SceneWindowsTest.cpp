#include "QuillApp/SceneWindows.h"

#include "Platform/DefaultsStore.h"
#include "Services/WindowRouter.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// Every window opens whole inside the screen's available area, centred there at the size its layout gives it: the
// feedback window, sized by its content, is centred on its own size, not on a window's default 640 by 480.
TEST(SceneWindows, EachWindowOpensCentredInsideTheScreenAtItsOwnSize)
{
    sharedDefaults().clear();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SceneWindows windows;
    for (const QString& id : {WindowIds::sendASmile, WindowIds::settings, WindowIds::about, WindowIds::welcomeInfo}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(windows.open(id));
        QWidget* window = windows.window(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        if (frame.width() <= area.width() && frame.height() <= area.height()) {
            EXPECT_TRUE(area.contains(frame))
                << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
            // Centred as the window was before it had a frame: off by no more than the frame's own margins.
            const QSize margins = frame.size() - window->size();
            EXPECT_LE((frame.center() - area.center()).manhattanLength(), (margins.width() + margins.height()) / 2 + 1);
        } else {
            EXPECT_EQ(frame.topLeft(), area.topLeft());
        }
        if (id == WindowIds::sendASmile) {
            EXPECT_EQ(window->size(), window->layout()->totalSizeHint());
        }
        window->close();
    }
    sharedDefaults().clear();
}
