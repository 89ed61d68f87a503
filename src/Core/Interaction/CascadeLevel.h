#pragma once

#include <QPointF>
#include <QRectF>

#include <QtGlobal>

// Counts the requests of one kind so that a late answer to an earlier request can be told from the answer to the
// newest one: only the newest request is current; invalidate() makes none current.
class RequestGeneration {
public:
    quint64 next() { return ++m_current; }
    void invalidate() { ++m_current; }
    bool isCurrent(quint64 generation) const { return generation == m_current; }

private:
    quint64 m_current = 0;
};

// One level of a cascade of menus: a level holds at most one open child level, which holds its own, and so on.
// Closing a level closes its children first, deepest first, and closes each level once. The windows themselves are
// the subclass's: it says where a level lies on screen, closes its window and lets go of a child it no longer holds.
class CascadeLevel {
public:
    CascadeLevel() = default;
    virtual ~CascadeLevel() = default;
    CascadeLevel(const CascadeLevel&) = delete;
    CascadeLevel& operator=(const CascadeLevel&) = delete;

    bool isClosing() const { return m_closing; }
    CascadeLevel* childLevel() const { return m_child; }

    // Makes `child` the open child level; one that was open before is closed first. A closing level takes no child:
    // the new one is closed and let go at once.
    void replaceChild(CascadeLevel* child);
    // Closes and lets go of the open child level, if any.
    void closeChild();
    // Closes this level once, its children first; false when it had begun closing already.
    bool closeCascade();

    // Whether `point` lies on this level or on any open level below it, by the platform's containment rule.
    bool chainContains(const QPointF& point) const;

    // Requests for a child level: a new hover, a close or a replaced child makes earlier answers stale.
    RequestGeneration& childRequests() { return m_childRequests; }

protected:
    // The level's frame on screen.
    virtual QRectF levelFrame() const = 0;
    // Closes the level's own window (its children are closed already).
    virtual void closeLevel() = 0;
    // Called once a child has been closed and is no longer held here.
    virtual void releaseChild(CascadeLevel* child) = 0;

private:
    bool m_closing = false;
    CascadeLevel* m_child = nullptr;
    RequestGeneration m_childRequests;
};
