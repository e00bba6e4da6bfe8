#include "shell/gtk/window_icon.hpp"

#include "shell/embed.hpp"

ZEMVO_EMBED(zemvo_icon_16, ZEMVO_ICON_DIR "/zemvo-16.png")
ZEMVO_EMBED(zemvo_icon_24, ZEMVO_ICON_DIR "/zemvo-24.png")
ZEMVO_EMBED(zemvo_icon_32, ZEMVO_ICON_DIR "/zemvo-32.png")
ZEMVO_EMBED(zemvo_icon_48, ZEMVO_ICON_DIR "/zemvo-48.png")
ZEMVO_EMBED(zemvo_icon_128, ZEMVO_ICON_DIR "/zemvo-128.png")
ZEMVO_EMBED(zemvo_icon_256, ZEMVO_ICON_DIR "/zemvo-256.png")

namespace zemvo::shell {
namespace {

GdkPixbuf* decode(std::span<const std::uint8_t> png) {
    GInputStream* stream = g_memory_input_stream_new_from_data(png.data(), static_cast<gssize>(png.size()), nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    return pixbuf;
}

}  // namespace

void set_window_icon(GtkWindow* window) {
    GList* icons = nullptr;
    for (auto png : {zemvo_icon_16_bytes(), zemvo_icon_24_bytes(), zemvo_icon_32_bytes(), zemvo_icon_48_bytes(),
                     zemvo_icon_128_bytes(), zemvo_icon_256_bytes()}) {
        // A damaged icon only costs the window its picture.
        if (GdkPixbuf* p = decode(png)) icons = g_list_append(icons, p);
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

}  // namespace zemvo::shell
