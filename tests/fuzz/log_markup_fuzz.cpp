// Fuzz target: the log markup renderer, whole texts and pieces sharing one stack of open tags.
//
// The first byte picks the level colour and whether colours are on; the rest is split at 0x01 bytes
// into pieces whose own first byte says how each is fed (markup, nested markup or plain text).
#include "logging/markup.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gemsight::logging;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const bool colors : {false, true}) {
        (void)render_markup(text, colors);
        // Escaped text renders back to itself, whatever it contains.
        if (render_markup(escape_markup(text), false) != text) {
            std::abort();
        }
    }

    if (text.empty()) {
        return 0;
    }
    const auto mode = static_cast<unsigned char>(text.front());
    MarkupRenderer renderer((mode & 1U) != 0, (mode & 2U) != 0 ? "31;1" : "");
    std::string_view rest = text.substr(1);
    while (!rest.empty()) {
        const auto end = rest.find('\x01');
        std::string_view piece = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (piece.empty()) {
            continue;
        }
        const auto kind = static_cast<unsigned char>(piece.front()) % 3U;
        piece.remove_prefix(1);
        if (kind == 0) {
            renderer.markup(piece);
        } else if (kind == 1) {
            renderer.nested_markup(piece);
        } else {
            renderer.plain(piece);
        }
    }
    (void)renderer.finish();
    return 0;
}
