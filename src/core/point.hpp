// Integer pixel positions and half-open rectangles relative to a window's client area.
#pragma once

#include <compare>
#include <cstddef>
#include <ostream>
#include <tuple>

namespace gemsight::core {

struct Point {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
    friend constexpr auto operator<=>(const Point&, const Point&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Point& p) {
        return os << "Point(x=" << p.x << ", y=" << p.y << ")";
    }
};

// Covers columns x0 .. x1-1 and rows y0 .. y1-1; never normalised, so x1 <= x0 is simply empty.
struct Region {
    Point p0;
    Point p1;

    [[nodiscard]] constexpr int x0() const { return p0.x; }
    [[nodiscard]] constexpr int y0() const { return p0.y; }
    [[nodiscard]] constexpr int x1() const { return p1.x; }
    [[nodiscard]] constexpr int y1() const { return p1.y; }
    [[nodiscard]] constexpr int width() const { return p1.x - p0.x; }
    [[nodiscard]] constexpr int height() const { return p1.y - p0.y; }
    [[nodiscard]] constexpr bool empty() const { return p1.x <= p0.x || p1.y <= p0.y; }

    friend constexpr bool operator==(const Region&, const Region&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Region& r) {
        return os << "Region(p0=" << r.p0 << ", p1=" << r.p1 << ")";
    }
};

// A client size as (width, height), compared as a pair.
struct Size {
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
    friend constexpr auto operator<=>(const Size&, const Size&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Size& s) {
        return os << "(" << s.width << ", " << s.height << ")";
    }
};

} // namespace gemsight::core

// Structured bindings: auto [x, y] = point;
template <> struct std::tuple_size<gemsight::core::Point> : std::integral_constant<std::size_t, 2> {};
template <std::size_t I> struct std::tuple_element<I, gemsight::core::Point> { using type = int; };
template <> struct std::tuple_size<gemsight::core::Size> : std::integral_constant<std::size_t, 2> {};
template <std::size_t I> struct std::tuple_element<I, gemsight::core::Size> { using type = int; };

namespace gemsight::core {
template <std::size_t I> constexpr int get(const Point& p) {
    static_assert(I < 2);
    if constexpr (I == 0) {
        return p.x;
    } else {
        return p.y;
    }
}
template <std::size_t I> constexpr int get(const Size& s) {
    static_assert(I < 2);
    if constexpr (I == 0) {
        return s.width;
    } else {
        return s.height;
    }
}
} // namespace gemsight::core
