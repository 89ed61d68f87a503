/*
 * Checks how window identifiers and in-process links reach the function registered for a window. A
 * recording router registers a callback for five windows that only notes the identifier, so a test
 * compares the return value with the list of windows opened. Links come in either directly or
 * through the desktop services of Qt.
 */
#include "Services/WindowRouter.h"

#include <QDesktopServices>
#include <gtest/gtest.h>

namespace {
struct RecordingRouter {
    WindowRouter router;
    QStringList opened;
    // Each callback keeps `this`, so the object must stay where it was built: a copy would still
    // write to the list of the first one.
    RecordingRouter()
    {
        for (const QString& id : {WindowIds::about, WindowIds::updateInfo, WindowIds::welcomeInfo,
                                  WindowIds::sendASmile, WindowIds::settings})
            router.registerWindow(id, [this, id] { opened.append(id); });
    }
};
} // namespace

TEST(WindowRouter, OpensWindowsByIdentifier)
{
    RecordingRouter r;
    EXPECT_TRUE(r.router.open(WindowIds::sendASmile));
    // An identifier that was not registered returns false and adds nothing to the list.
    EXPECT_FALSE(r.router.open(QStringLiteral("roadmap")));
    EXPECT_EQ(r.opened, QStringList{WindowIds::sendASmile});
}

TEST(WindowRouter, InProcessLinksNameTheirWindowWhateverTheCase)
{
    // QUrl turns the host into lower case, so names must be matched without regard to case, and
    // the callback still gets the registered spelling. Being registered is not enough: about and
    // settings open by identifier but not by link.
    const struct {
        const char* link;
        const char* opens; // null: refused
    } cases[] = {
        {"myApp://updateInfo", "updateInfo"},   {"MYAPP://UPDATEINFO", "updateInfo"},
        {"myapp://welcomeinfo", "welcomeInfo"}, {"myApp://about", nullptr},      // takes no links
        {"myApp://settings", nullptr},          {"https://updateInfo", nullptr}, // another scheme
        {"myApp:updateInfo", nullptr},                                           // no host
    };
    for (const auto& c : cases) {
        RecordingRouter r;
        EXPECT_EQ(r.router.openUrl(QUrl(QString::fromLatin1(c.link))), c.opens != nullptr) << c.link;
        EXPECT_EQ(r.opened, c.opens ? QStringList{QString::fromLatin1(c.opens)} : QStringList{}) << c.link;
    }
}

TEST(WindowRouter, DesktopLinksOfTheSchemeStayInTheProcess)
{
    RecordingRouter r;
    // Qt keeps the handler for the whole process, so it is removed again before the router is
    // destroyed.
    r.router.installUrlHandler();
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl(QStringLiteral("myApp://updateInfo"))));
    r.router.removeUrlHandler();
    EXPECT_EQ(r.opened, QStringList{WindowIds::updateInfo});
}
