// A readable dump of an object's public state for debug messages.
//
// A type lists its state in a free function found by argument-dependent lookup:
//
//   void describe_properties(PropertyDump& dump, const RecognitionProfile& p) {
//       dump.property("threshold", [&] { return p.threshold(); })   // computed; may throw
//           .attribute("name", p.name);                             // plain data member
//   }
//   log.opt({.lazy = true}).debug("profile: {}", [&] { return str_properties_and_attrs(profile); });
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace gemsight::logging {

namespace detail {

template <typename T> struct is_optional : std::false_type {};
template <typename T> struct is_optional<std::optional<T>> : std::true_type {};

template <typename T> std::string display_value(const T& value) {
    if constexpr (is_optional<T>::value) {
        return value ? display_value(*value) : std::string("none");
    } else if constexpr (requires { to_string(value); }) {
        return std::string(to_string(value)); // the label enums
    } else {
        static_assert(fmt::is_formattable<T>::value,
                      "a listed value must be formattable or have to_string()");
        return fmt::format("{}", value);
    }
}

} // namespace detail

class PropertyDump {
public:
    // A computed value. A getter that throws is shown as "<Error retrieving property: {e}>".
    template <typename Getter> PropertyDump& property(std::string name, Getter&& getter) {
        std::string text;
        try {
            text = detail::display_value(std::invoke(std::forward<Getter>(getter)));
        } catch (const std::exception& e) {
            text = std::string("<Error retrieving property: ") + e.what() + ">";
        } catch (...) {
            text = "<Error retrieving property: unknown error>";
        }
        properties_.emplace_back(std::move(name), std::move(text));
        return *this;
    }

    // A plain data member; names starting with "_" and names already listed as properties are left out.
    template <typename T> PropertyDump& attribute(std::string name, const T& value) {
        attributes_.emplace_back(std::move(name), detail::display_value(value));
        return *this;
    }

    // One "name: value" line per entry, sorted by name.
    [[nodiscard]] std::string str() const;

private:
    std::vector<std::pair<std::string, std::string>> properties_;
    std::vector<std::pair<std::string, std::string>> attributes_;
};

template <typename T>
requires requires(PropertyDump& dump, const T& obj) {
    describe_properties(dump, obj);
}
[[nodiscard]] std::string str_properties_and_attrs(const T& obj) {
    PropertyDump dump;
    describe_properties(dump, obj);
    return dump.str();
}

} // namespace gemsight::logging
