#include "shell/gtk/rendering.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zemvo::shell {
namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

GraphicsFacts read_graphics_facts(const fs::path& root) {
    GraphicsFacts facts{{}, env(kRenderingVariable), env("LIBGL_ALWAYS_SOFTWARE"), env("GALLIUM_DRIVER")};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / "dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("renderD")) continue;
        RenderNode node;
        node.usable = ::access(entry.path().c_str(), R_OK | W_OK) == 0;
        const fs::path device = root / "sys/class/drm" / name / "device";
        std::error_code link_ec;
        const fs::path driver = fs::read_symlink(device / "driver", link_ec);
        if (!link_ec) node.driver = driver.filename().string();
        if (node.driver == "virtio_gpu") node.virtio_features = first_line(device / "features");
        facts.render_nodes.push_back(std::move(node));
    }
    return facts;
}

}  // namespace zemvo::shell
