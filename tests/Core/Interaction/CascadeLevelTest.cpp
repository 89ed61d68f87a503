/*
 * Checks how linked levels close, replace their children, hit-test a point and number their
 * requests. A small test level writes each close and release to a log that the levels of a test
 * share, so the tests can compare the exact order of calls across the chain and not just the end
 * state.
 */
#include "Core/Interaction/CascadeLevel.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Holds the log by reference, so each test declares the log before its levels and it outlives
// them.
class Level final : public CascadeLevel {
public:
    Level(QString name, QRectF frame, QStringList& log) : m_name(std::move(name)), m_frame(frame), m_log(log) {}
    QRectF levelFrame() const override { return m_frame; }
    void closeLevel() override { m_log << "close " + m_name; }
    // The downcast holds because each level in these tests is a Level.
    void releaseChild(CascadeLevel* child) override { m_log << "release " + static_cast<Level*>(child)->m_name; }

private:
    QString m_name;
    QRectF m_frame;
    QStringList& m_log;
};

// The chain is root, a, b. Each child is closed and then released by its parent before that parent
// closes, so b goes first and root last. The result tells whether this call did the closing: a
// second call returns false and logs nothing, also for a, which went down with root.
TEST(CascadeLevelTest, ClosingClosesTheChildrenFirstAndEachLevelOnce)
{
    QStringList log;
    Level root("root", {}, log), a("a", {}, log), b("b", {}, log);
    root.replaceChild(&a);
    a.replaceChild(&b);
    EXPECT_TRUE(root.closeCascade());
    EXPECT_EQ(log, (QStringList{"close b", "release b", "close a", "release a", "close root"}));
    EXPECT_EQ(root.childLevel(), nullptr);

    log.clear();
    EXPECT_FALSE(root.closeCascade());
    EXPECT_FALSE(a.closeCascade());
    EXPECT_TRUE(log.isEmpty());
}

TEST(CascadeLevelTest, ReplacingAChildClosesTheOldOneAndAClosedLevelTakesNone)
{
    QStringList log;
    Level root("root", {}, log), a("a", {}, log), b("b", {}, log), c("c", {}, log);
    root.replaceChild(&a);
    root.replaceChild(&a); // the same child stays
    EXPECT_TRUE(log.isEmpty());
    root.replaceChild(&b);
    EXPECT_EQ(log, (QStringList{"close a", "release a"}));
    EXPECT_EQ(root.childLevel(), &b);

    log.clear();
    root.closeCascade();
    // Root is closed by now, so c is not kept: it is closed and released at once, leaving no open
    // child under a closed parent.
    root.replaceChild(&c);
    EXPECT_EQ(log, (QStringList{"close b", "release b", "close root", "close c", "release c"}));
    EXPECT_EQ(root.childLevel(), nullptr);
}

TEST(CascadeLevelTest, ChainHitTestCoversEveryOpenLevelWithoutTheFarEdges)
{
    QStringList log;
    // The frames overlap from x 96 to 100. The child covers y 10 to 40, so (150, 20) is inside
    // through the child alone, and (100, 5) is outside: on root's right edge and above the child.
    Level root("root", QRectF(0, 0, 100, 50), log), child("child", QRectF(96, 10, 100, 30), log);
    root.replaceChild(&child);
    struct Case {
        QPointF p;
        bool inside;
    };
    // y down: the top edge lies outside, the bottom edge inside (the rule of y-up screens, turned over).
    for (const Case& c : {Case{{0, 0}, false}, Case{{0, 0.5}, true}, Case{{99.5, 50}, true}, Case{{100, 5}, false},
                          Case{{50, 50.5}, false}, Case{{150, 20}, true}, Case{{196, 20}, false}, Case{{150, 40}, true},
                          Case{{150, 40.5}, false}})
        EXPECT_EQ(root.chainContains(c.p), c.inside) << c.p.x() << "," << c.p.y();
    // The point lies in root's frame but not in the child's.
    EXPECT_FALSE(child.chainContains({10, 20})); // the chain runs downwards only
}

TEST(CascadeLevelTest, OnlyTheNewestRequestIsCurrent)
{
    QStringList log;
    Level root("root", {}, log);
    const quint64 first = root.childRequests().next();
    const quint64 second = root.childRequests().next();
    EXPECT_FALSE(root.childRequests().isCurrent(first));
    EXPECT_TRUE(root.childRequests().isCurrent(second));
    // Closing the level outdates its newest request as well, so an answer that arrives late can be
    // recognised and dropped.
    root.closeCascade();
    EXPECT_FALSE(root.childRequests().isCurrent(second));
}

} // namespace
