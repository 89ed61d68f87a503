/*
 * Supplies the subfolder menu with its real surroundings: timers built on QTimer, the pointer
 * position, a new directory fetcher for each request and the live keyboard modifiers.
 */
#include "Features/DirectoryPanel/DirectoryMenuEnvironment.h"

#include "Platform/PlatformServices.h"

#include <QCursor>
#include <QTimer>

namespace {

class QtMenuTimer final : public MenuTimer {
public:
    QtMenuTimer()
    {
        // Connected once and reading m_fire at each timeout, so start() can swap the callback
        // without reconnecting.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void start(int milliseconds, bool repeating, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.setSingleShot(!repeating);
        m_timer.start(milliseconds);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

DirectoryMenuEnvironment DirectoryMenuEnvironment::standard()
{
    DirectoryMenuEnvironment env;
    env.makeTimer = [] { return std::make_unique<QtMenuTimer>(); };
    env.pointerPosition = [] {
        // Where the platform offers no global input, Qt's own cursor position stands in.
        const auto& input = platform().globalInput;
        return input ? input->pointerPosition() : QCursor::pos();
    };
    env.makeProvider = [] { return std::make_shared<DirectoryFetcher>(); };
    env.modifiers = liveKeyboardModifiers;
    return env;
}
