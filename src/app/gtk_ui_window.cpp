// The UI window as a GTK 3 window holding a WebKitGTK web view. Built as a module that the program
// loads only when a display is there, so headless runs never map GTK and WebKit.
#include "app/ui_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace gemsight::app {
namespace {

class GtkUiWindow final : public UiWindow {
public:
    // Built on the main thread, before the server thread exists; GTK is initialised already.
    explicit GtkUiWindow(const UiWindowOptions& options) {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
        gtk_window_set_default_size(GTK_WINDOW(window_), options.width, options.height);
        gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);

        web_view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
        WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
        webkit_settings_set_enable_developer_extras(settings, options.developer_tools ? TRUE : FALSE);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));

        g_signal_connect(window_, "destroy", G_CALLBACK(&GtkUiWindow::on_destroy), this);
    }

    ~GtkUiWindow() override {
        if (window_ != nullptr) {
            gtk_widget_destroy(window_);
        }
    }

    GtkUiWindow(const GtkUiWindow&) = delete;
    GtkUiWindow& operator=(const GtkUiWindow&) = delete;

    void run(const std::string& url) override {
        if (close_requested_.load() || window_ == nullptr) {
            return;
        }
        webkit_web_view_load_uri(web_view_, url.c_str());
        gtk_widget_show_all(window_);
        gtk_main();
    }

    void close() override {
        if (close_requested_.exchange(true)) {
            return;
        }
        // GTK belongs to the main thread; hand the destruction to its loop.
        g_idle_add(&GtkUiWindow::on_close_idle, this);
    }

    [[nodiscard]] bool is_headless() const override { return false; }

private:
    GtkWidget* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    std::atomic<bool> close_requested_{false};

    static gboolean on_close_idle(gpointer self_pointer) {
        auto* self = static_cast<GtkUiWindow*>(self_pointer);
        if (self->window_ != nullptr) {
            gtk_widget_destroy(self->window_); // "destroy" ends the loop
        }
        return G_SOURCE_REMOVE;
    }

    static void on_destroy(GtkWidget* /*widget*/, gpointer self_pointer) {
        auto* self = static_cast<GtkUiWindow*>(self_pointer);
        self->window_ = nullptr;
        self->web_view_ = nullptr;
        self->close_requested_.store(true);
        if (gtk_main_level() > 0) {
            gtk_main_quit();
        }
    }
};

} // namespace

} // namespace gemsight::app

// The module's one entry point. Returns nothing, with the reason in `error`, when GTK cannot open
// the display. The module does not log: it has no share in the program's logger.
extern "C" __attribute__((visibility("default"))) gemsight::app::UiWindow*
gemsight_create_webview_window(const gemsight::app::UiWindowOptions* options, char* error,
                               std::size_t error_size) {
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        const char* display = std::getenv("DISPLAY");
        std::snprintf(error, error_size, "cannot open display %s", display != nullptr ? display : "");
        return nullptr;
    }
    return new gemsight::app::GtkUiWindow(*options);
}
