// The earlier panel window and the cascade it owns.
#include "Legacy/PanelWindow.h"
#include "Legacy/DirectoryPanel.h"
#include "Legacy/LegacyFixture.h"

#include <QApplication>
#include <QResizeEvent>

namespace {

class PanelWindowTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // Made after the base SetUp, which fills in the environment handed over here.
        window = std::make_unique<PanelWindow>(env, Qt::Tool | Qt::FramelessWindowHint);
    }
    // The closure records its name when it runs, so "closed" shows which closures ran and in what
    // order.
    std::function<void()> counter(const QString& name)
    {
        return [this, name] { closed << name; };
    }
    std::unique_ptr<PanelWindow> window;
    QStringList closed;
};

TEST_F(PanelWindowTest, TheSameFolderKeepsItsCascadeAnotherReplacesIt)
{
    const QRectF anchor(10, 10, 44, 44);
    window->openSubPanel(record, folder("one"), counter("one"), anchor);
    DirectoryPanel* first = window->subPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());

    // Asking again for the open folder changes nothing, and the closure passed along is discarded.
    window->openSubPanel(record, folder("one"), counter("one again"), anchor);
    EXPECT_EQ(window->subPanel(), first);
    EXPECT_TRUE(closed.isEmpty());

    window->openSubPanel(record, folder("two"), counter("two"), anchor);
    EXPECT_NE(window->subPanel(), first);
    EXPECT_EQ(window->subPanel()->url(), folder("two"));
    EXPECT_EQ(closed, QStringList{"one"}); // the first closure, not the dropped one

    // Closing explicitly runs the closure too, just as replacing the cascade did for "one".
    window->closeSubPanel();
    EXPECT_EQ(window->subPanel(), nullptr);
    EXPECT_EQ(closed, (QStringList{"one", "two"}));
}

TEST_F(PanelWindowTest, LosingActivationClosesTheWholeCascade)
{
    folder("one/deeper/deepest");
    window->openSubPanel(record, folder("one"), counter("one"), QRectF(10, 10, 44, 44));
    // Closing may delete the panels. A QPointer turns null when that happens, so the last check
    // can accept a deleted panel as well as a hidden one.
    QPointer<DirectoryPanel> first = window->subPanel();
    first->openSubPanel(folder("one/deeper"), QRectF(300, 10, 300, 30));
    QPointer<DirectoryPanel> second = first->subPanel();
    ASSERT_TRUE(second);

    // The window was never shown and so is not active. Sending the event directly makes it react
    // as if it had just lost activation, without relying on a window system.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(window.get(), &activation); // the window is not the active one
    EXPECT_EQ(window->subPanel(), nullptr);
    EXPECT_EQ(closed, QStringList{"one"});
    EXPECT_TRUE(!second || !second->isVisible());
}

TEST_F(PanelWindowTest, ResizeAndCloseAreReported)
{
    window->resize(200, 100); // nobody listening: nothing happens
    // Keeps the latest size alone, so a resize reported while showing does not disturb the check.
    // The close is counted, to catch a second report.
    QSize resized;
    int willClose = 0;
    QObject::connect(window.get(), &PanelWindow::windowDidResize, [&](const QSize& size) { resized = size; });
    QObject::connect(window.get(), &PanelWindow::windowWillClose, [&] { ++willClose; });
    window->show();
    window->resize(240, 120);
    EXPECT_EQ(resized, QSize(240, 120));
    window->close();
    EXPECT_EQ(willClose, 1);
}

} // namespace
