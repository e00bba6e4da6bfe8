#include "shell/gtk/rendering.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace zemvo::shell {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Mesa reads its boolean switches this way: 1, true, yes, y.
bool mesa_true(std::string_view value) {
    const std::string v = lower(value);
    return v == "1" || v == "true" || v == "yes" || v == "y";
}

// Render nodes whose driver has no 3D engine: Mesa falls back to its
// software renderer on them.
bool draws_in_3d(const RenderNode& node) {
    static constexpr std::array<std::string_view, 2> kNo3d{"vgem", "vkms"};
    if (std::ranges::find(kNo3d, node.driver) != kNo3d.end()) return false;
    // virtio-gpu draws through the host only with its VIRGL feature, bit 0.
    if (node.driver == "virtio_gpu" && !node.virtio_features.empty()) return node.virtio_features.front() == '1';
    return true;
}

}  // namespace

RenderingPath choose_rendering_path(const GraphicsFacts& facts) {
    const std::string forced = lower(facts.forced);
    if (forced == "software") return RenderingPath::software;
    if (forced == "gpu") return RenderingPath::gpu;
    if (mesa_true(facts.always_software)) return RenderingPath::software;
    const std::string gallium = lower(facts.gallium_driver);
    if (gallium == "llvmpipe" || gallium == "softpipe" || gallium == "swr") return RenderingPath::software;
    const bool gpu = std::ranges::any_of(facts.render_nodes, [](const RenderNode& n) { return n.usable && draws_in_3d(n); });
    return gpu ? RenderingPath::gpu : RenderingPath::software;
}

}  // namespace zemvo::shell
