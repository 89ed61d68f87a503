#pragma once

#include <utility>

// Assign-and-notify for observed fields: the value is always stored, and `notify` runs only when it differs from
// the held one by the type's own equality (tiles by id, URLs and lists by value). Returns whether it notified.
template <typename T, typename Notify>
bool assignObserved(T& field, const T& value, Notify&& notify)
{
    const bool changed = !(field == value);
    field = value;
    if (changed)
        std::forward<Notify>(notify)();
    return changed;
}
