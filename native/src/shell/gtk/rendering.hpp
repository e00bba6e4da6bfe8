#pragma once
// How the window's web engine draws: composited through GL on a real GPU, or
// painted on the CPU without compositing where the only GL is a software one
// (there, GL compositing is the CPU as well, and costs seconds of shader
// compiling at start and a core or more while anything moves).
#include <filesystem>
#include <string>
#include <vector>

namespace zemvo::shell {

enum class RenderingPath { software, gpu };

// The variable that forces a path: "software" or "gpu". Any other value, or
// none, leaves the choice to what the machine reports.
inline constexpr const char* kRenderingVariable = "ZEMVO_RENDERING";

// One DRM render node (/dev/dri/renderD*), as the kernel describes it.
struct RenderNode {
    std::string driver;           // kernel driver name, e.g. "i915", "amdgpu", "vgem"; empty when unknown
    bool usable = true;           // this user may open it for reading and writing
    std::string virtio_features;  // virtio devices only: the feature bit string, bit 0 first
};

// What the machine reports, read cheaply before any GL is touched.
struct GraphicsFacts {
    std::vector<RenderNode> render_nodes;
    std::string forced;          // value of ZEMVO_RENDERING
    std::string always_software; // value of LIBGL_ALWAYS_SOFTWARE (Mesa's own switch)
    std::string gallium_driver;  // value of GALLIUM_DRIVER
};

// Software when the only GL the engine would get is a software renderer: no
// render node this user can open, only nodes of drivers that cannot draw
// (vgem, virtio-gpu without 3D), or Mesa told to render in software.
RenderingPath choose_rendering_path(const GraphicsFacts& facts);

// Reads ROOT/dev/dri, ROOT/sys/class/drm and the environment. No GL library
// is loaded.
GraphicsFacts read_graphics_facts(const std::filesystem::path& root = "/");

}  // namespace zemvo::shell
