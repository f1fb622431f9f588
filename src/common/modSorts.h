#pragma once

#include <cstdint>
#include <span>
#include <utility>

// Sorting of fixed-size records in place. The comparator answers above 0 when its first
// argument belongs after the second, 0 when they are equal and below 0 when it belongs
// before; equal records are never exchanged with each other directly, but the sort is not
// stable.
namespace modSorts {

// Shell sort with the gaps 1, 4, 13, 40, ... (each three times the last plus one).
template <typename T, typename Compare> void ShellSort(std::span<T> elements, Compare compare) {
    const std::size_t count = elements.size();
    if (count < 2)
        return;
    std::size_t h = 0;
    while (h <= count)
        h = 3 * h + 1;
    do {
        h /= 3;
        for (std::size_t p = h; p < count; ++p) {
            if (compare(std::as_const(elements[p - h]), std::as_const(elements[p])) <= 0)
                continue;
            T held = std::move(elements[p]);
            std::size_t q = p;
            do {
                elements[q] = std::move(elements[q - h]);
                q -= h;
            } while (q >= h && compare(std::as_const(elements[q - h]), std::as_const(held)) > 0);
            elements[q] = std::move(held);
        }
    } while (h > 1);
}

inline int CompareDoubles(double a, double b) {
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

inline int CompareLongs(std::int32_t a, std::int32_t b) {
    return CompareDoubles(static_cast<double>(a), static_cast<double>(b));
}

} // namespace modSorts
