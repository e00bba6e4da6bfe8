#include "shell/gtk/rendering_policy.hpp"

#include "platform/own_environment.hpp"

namespace zemvo::shell {

RenderingPath prepare_rendering() {
    const auto path = choose_rendering_path(read_graphics_facts());
    if (path == RenderingPath::software) {
        // Painting without compositing needs no GL at all, yet the toolkit
        // would load the GL driver (a software one here: LLVM and all) to list
        // its visuals, and the engine would set up its GPU buffer sharing,
        // both before the page could start. The programs started for the user
        // do not inherit these.
        platform::set_own_default("GDK_GL", "disable");
        platform::set_own_default("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    }
    return path;
}

WebKitSettings* make_view_settings(RenderingPath path) {
    // The page draws with HTML, CSS and inline SVG only: no WebGL, which
    // would bring a GL driver into the web process for nothing.
    WebKitSettings* settings = webkit_settings_new_with_settings("enable-webgl", FALSE, nullptr);
    // Either policy draws the same page; the choice only moves the cost. On a
    // software GL, compositing would compile shaders for seconds at start and
    // redraw every layer on the CPU anyway, so the engine paints directly.
    // On a real GPU the engine keeps its default, GPU compositing.
    if (path == RenderingPath::software)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

}  // namespace zemvo::shell
