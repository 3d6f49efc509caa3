// Property reads through XGetWindowProperty and the Xutf8 text conversions.
#include "platform/x11/x11_properties.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace gemsight::platform::x11 {

namespace {

struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    std::unique_ptr<unsigned char, XFreeDeleter> data;
};

std::optional<RawProperty> read_raw(Display* display, Window window, Atom property, Atom type) {
    RawProperty raw;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    // Lengths are in 32-bit units: a million is far more than any title or client list.
    const int status =
        XGetWindowProperty(display, window, property, 0, 1L << 20, False, type == 0 ? AnyPropertyType : type,
                           &raw.type, &raw.format, &raw.count, &bytes_after, &data);
    raw.data.reset(data);
    if (status != Success || raw.type == None) {
        return std::nullopt;
    }
    return raw;
}

} // namespace

std::optional<std::vector<unsigned long>> read_long_list(_XDisplay* display, XWindowId window, XAtom property,
                                                         XAtom type) {
    auto raw = read_raw(display, window, property, type);
    if (!raw || raw->format != 32 || (type != 0 && raw->type != type)) {
        return std::nullopt;
    }
    // Xlib hands 32-bit items over as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(raw->data.get());
    return std::vector<unsigned long>(items, items + raw->count);
}

std::optional<std::string> read_utf8_property(_XDisplay* display, XWindowId window, XAtom property,
                                              XAtom type) {
    auto raw = read_raw(display, window, property, type);
    if (!raw || raw->format != 8 || raw->type != type) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(raw->data.get()), raw->count);
}

std::optional<std::string> read_wm_name(_XDisplay* display, XWindowId window) {
    XTextProperty property{};
    if (XGetWMName(display, window, &property) == 0) {
        return std::nullopt;
    }
    std::unique_ptr<unsigned char, XFreeDeleter> value(property.value);
    if (property.value == nullptr) {
        return std::nullopt;
    }
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list != nullptr) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += list[i];
        }
        XFreeStringList(list);
        return text;
    }
    // An encoding Xlib cannot convert: the bytes as they are.
    return std::string(reinterpret_cast<const char*>(property.value), property.nitems);
}

std::optional<std::string> read_title(_XDisplay* display, const Atoms& atoms, XWindowId window) {
    if (auto title = read_utf8_property(display, window, atoms.net_wm_name, atoms.utf8_string)) {
        return title;
    }
    return read_wm_name(display, window);
}

} // namespace gemsight::platform::x11
