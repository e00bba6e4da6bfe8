#include "shell/rendering_policy.hpp"

#include "platform/rendering.hpp"

namespace zemvo::shell {

WebKitSettings* make_view_settings() {
    // The page draws with HTML, CSS and inline SVG only: no WebGL, which
    // would bring a GL driver into the web process for nothing.
    WebKitSettings* settings = webkit_settings_new_with_settings("enable-webgl", FALSE, nullptr);
    // Either policy draws the same page; the choice only moves the cost. On a
    // software GL, compositing would compile shaders for seconds at start and
    // redraw every layer on the CPU anyway, so the engine paints directly.
    // On a real GPU the engine keeps its default, GPU compositing.
    if (platform::choose_rendering_path(platform::read_graphics_facts()) == platform::RenderingPath::software)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

}  // namespace zemvo::shell
