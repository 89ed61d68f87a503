// Which requests for drag data the guard takes from Qt, and what it answers them with.
#include "Platform/Linux/X11/XdndRequestGuard.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

TEST(XdndRequestGuard, JudgesOnlyStampsLaterThanTheServerCanHaveGiven)
{
    struct Case {
        const char* what;
        quint32 request;
        quint32 newest;
        bool misdated;
    };
    // The distance counts modulo 2^32, so a smaller number can still be the later stamp. From
    // 0xFFFFF000 the clock has 4096 steps to its wrap, which puts 5000 at 9096 ahead (accepted)
    // and 120000 at 124096 ahead (misdated). A stamp of 25000000 lies 455938 behind the newest and
    // passes. Zero is exempt on both sides: as a request it is X's CurrentTime, and as the newest
    // it leaves nothing to compare with.
    const Case cases[] = {
        {"a stamp from the wall clock, seconds since 1970", 1797285971u, 25455938u, true},
        {"the time of the drag's last position", 25455938u, 25455938u, false},
        {"an event of the target's a little newer than ours", 25455938u + 5000u, 25455938u, false},
        {"a stamp from an older event", 25000000u, 25455938u, false},
        {"\"now\"", 0u, 25455938u, false},
        {"no event seen yet", 1797285971u, 0u, false},
        {"a minute and more past the newest event", 25455938u + 60001u, 25455938u, true},
        {"past the wrap of the server's clock", 5000u, 0xFFFFF000u, false},
        {"far past the wrap of the server's clock", 120000u, 0xFFFFF000u, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stampedAfterServerClock(c.request, c.newest), c.misdated) << c.what;
}

TEST(XdndRequestGuard, TakesMisdatedRequestsAndThoseStampedNowForATypeTheDragCarries)
{
    struct Case {
        const char* what;
        quint32 request;
        bool carriesType;
        bool guardAnswers;
    };
    const quint32 newest = 25455938u;
    // The type decides only for a stamp of 0: a misdated request is the guard's with or without
    // it, and one with the time of the drop is left to Qt either way.
    const Case cases[] = {
        {"a wall clock stamp for a type the drag carries", 1797285971u, true, true},
        {"a wall clock stamp for a type it does not (refused rather than left to Qt)", 1797285971u, false, true},
        {"\"now\" from a target's helper window after the drop", 0u, true, true},
        {"\"now\" for a type Qt converts to", 0u, false, false},
        {"the time of the drop", newest, true, false},
        {"the time of the drop, for a type Qt converts to", newest, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guardAnswersRequest(c.request, newest, c.carriesType), c.guardAnswers) << c.what;
}

TEST(XdndRequestGuard, AnswersTheExactTypeTheDragCarriesAndRefusesTheRest)
{
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/b one.bin")), QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    // Each line ends in CRLF, the last one too, the space becomes %20, and the files keep the
    // order given to setUrls.
    EXPECT_EQ(dragDataForTarget(&data, QStringLiteral("text/uri-list")),
              QByteArray("file:///tmp/b%20one.bin\r\nfile:///tmp/a.txt\r\n"));
    // A refusal is nullopt, which a caller can tell from data that is merely empty.
    EXPECT_EQ(dragDataForTarget(&data, QStringLiteral("image/png")), std::nullopt);
    EXPECT_EQ(dragDataForTarget(&data, QString()), std::nullopt);
    EXPECT_EQ(dragDataForTarget(nullptr, QStringLiteral("text/uri-list")), std::nullopt);
}
