/*
 * Links menu levels into a chain and takes it apart: replacing a child and closing a level both go
 * through closeChild(), which recurses down the chain by closeCascade().
 */
#include "Core/Interaction/CascadeLevel.h"

#include "Core/Interaction/Containment.h"

void CascadeLevel::replaceChild(CascadeLevel* child)
{
    if (child == m_child)
        return;
    closeChild();
    if (!child)
        return;
    // Tested after closeChild(), whose virtual calls may have begun closing this level.
    if (m_closing) {
        child->closeCascade();
        releaseChild(child);
        return;
    }
    m_child = child;
}

void CascadeLevel::closeChild()
{
    CascadeLevel* child = m_child;
    if (!child)
        return;
    // Unlinked before the calls below, so a reentrant closeChild() finds nothing to close or
    // release twice.
    m_child = nullptr;
    child->closeCascade();
    releaseChild(child);
}

bool CascadeLevel::closeCascade()
{
    if (m_closing)
        return false;
    m_closing = true;
    m_childRequests.invalidate();
    closeChild();
    closeLevel();
    return true;
}

bool CascadeLevel::chainContains(const QPointF& point) const
{
    for (const CascadeLevel* level = this; level; level = level->m_child)
        if (platformContains(level->levelFrame(), point))
            return true;
    return false;
}
