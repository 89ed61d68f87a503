#pragma once

#include <utility>

// "Assign and notify if changed": stores `value` in `field` and answers whether it differed, so a setter emits
// its change signal only for a real change. An equal write still stores the new value.
template <typename T, typename U>
bool assignIfChanged(T& field, U&& value)
{
    const bool changed = !(field == value);
    field = std::forward<U>(value);
    return changed;
}
