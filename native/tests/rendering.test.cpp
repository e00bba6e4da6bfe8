#include "shell/gtk/rendering.hpp"

#include "support/actions_support.hpp"
#include "support/scoped_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zemvo::shell {
namespace {

using enum RenderingPath;
namespace fs = std::filesystem;

const RenderNode kIntel{"i915", true, ""};
const RenderNode kAmd{"amdgpu", true, ""};
const RenderNode kLocked{"amdgpu", false, ""};
const RenderNode kVgem{"vgem", true, ""};
const RenderNode kVirgl{"virtio_gpu", true, "1000000000000000000000000000000010110000000000000000000000000000"};
const RenderNode kVirtio2d{"virtio_gpu", true, "0000000000000000000000000000000010110000000000000000000000000000"};
const RenderNode kUnknownDriver{"", true, ""};

TEST(RenderingPath, FollowsWhatTheMachineReports) {
    struct Case {
        const char* what;
        GraphicsFacts facts;
        RenderingPath want;
    };
    const std::vector<Case> cases{
        {"no render node (virtual machine, container, plain Xvfb)", {{}, "", "", ""}, software},
        {"a real GPU", {{kIntel}, "", "", ""}, gpu},
        {"driver not readable, node usable", {{kUnknownDriver}, "", "", ""}, gpu},
        {"render node this user may not open", {{kLocked}, "", "", ""}, software},
        {"only a virtual GEM node", {{kVgem}, "", "", ""}, software},
        {"virtual GEM beside a real GPU", {{kVgem, kAmd}, "", "", ""}, gpu},
        {"locked GPU beside a usable one", {{kLocked, kIntel}, "", "", ""}, gpu},
        {"virtio-gpu with 3D", {{kVirgl}, "", "", ""}, gpu},
        {"virtio-gpu without 3D", {{kVirtio2d}, "", "", ""}, software},
        {"virtio-gpu, features unknown", {{RenderNode{"virtio_gpu", true, ""}}, "", "", ""}, gpu},
        {"Mesa told to render in software", {{kIntel}, "", "1", ""}, software},
        {"Mesa switch spelled true", {{kIntel}, "", "TRUE", ""}, software},
        {"Mesa switch off", {{kIntel}, "", "0", ""}, gpu},
        {"Gallium driver llvmpipe", {{kIntel}, "", "", "llvmpipe"}, software},
        {"Gallium driver softpipe", {{kAmd}, "", "", "softpipe"}, software},
        {"Gallium driver of a GPU", {{kAmd}, "", "", "radeonsi"}, gpu},
        {"forced software on a GPU", {{kIntel}, "software", "", ""}, software},
        {"forced gpu without a render node", {{}, "gpu", "", ""}, gpu},
        {"forced gpu over Mesa's software switch", {{}, "gpu", "1", "llvmpipe"}, gpu},
        {"forced value in capitals", {{kIntel}, "Software", "", ""}, software},
        {"unknown forced value is ignored", {{}, "fast", "", ""}, software},
        {"unknown forced value is ignored on a GPU", {{kIntel}, "yes", "", ""}, gpu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(choose_rendering_path(c.facts), c.want);
    }
}

TEST(RenderingPath, ReadsTheSwitchesFromTheEnvironment) {
    using test_support::ScopedEnv;
    ScopedEnv forced(kRenderingVariable, "gpu");
    ScopedEnv mesa("LIBGL_ALWAYS_SOFTWARE", "1");
    ScopedEnv gallium("GALLIUM_DRIVER", "llvmpipe");
    const GraphicsFacts facts = read_graphics_facts();
    EXPECT_EQ(facts.forced, "gpu");
    EXPECT_EQ(facts.always_software, "1");
    EXPECT_EQ(facts.gallium_driver, "llvmpipe");

    ScopedEnv unforced(kRenderingVariable, nullptr);
    EXPECT_EQ(read_graphics_facts().forced, "");
}

// A machine's /dev and /sys laid out in a folder: a GPU, a virtio-gpu
// without 3D, a node whose driver link is missing, and a card node, which is
// not a render node.
TEST(RenderingPath, ReadsRenderNodesAndTheirDrivers) {
    test_support::TempDir root;
    const fs::path dri = root.path() / "dev/dri";
    const fs::path drm = root.path() / "sys/class/drm";
    fs::create_directories(dri);
    for (const char* n : {"card0", "renderD128", "renderD129", "renderD130"}) std::ofstream(dri / n).put('\n');
    fs::create_directories(drm / "renderD128/device");
    fs::create_symlink("../../../bus/pci/drivers/amdgpu", drm / "renderD128/device/driver");
    fs::create_directories(drm / "renderD129/device");
    fs::create_symlink("../../../../bus/virtio/drivers/virtio_gpu", drm / "renderD129/device/driver");
    std::ofstream(drm / "renderD129/device/features") << "0000000000000000000000000000000010110000000000000000000000000000\n";

    GraphicsFacts facts = read_graphics_facts(root.path());
    ASSERT_EQ(facts.render_nodes.size(), 3u);
    std::ranges::sort(facts.render_nodes, {}, &RenderNode::driver);
    EXPECT_EQ(facts.render_nodes[0].driver, "");
    EXPECT_EQ(facts.render_nodes[1].driver, "amdgpu");
    EXPECT_EQ(facts.render_nodes[1].virtio_features, "");
    EXPECT_EQ(facts.render_nodes[2].driver, "virtio_gpu");
    EXPECT_EQ(facts.render_nodes[2].virtio_features.substr(0, 4), "0000");
    EXPECT_EQ(choose_rendering_path(facts), gpu);

    // Without the GPU and the unknown node, only the 2D virtio device is left.
    fs::remove(dri / "renderD128");
    fs::remove(dri / "renderD130");
    EXPECT_EQ(choose_rendering_path(read_graphics_facts(root.path())), software);

    fs::remove_all(root.path() / "dev");
    EXPECT_TRUE(read_graphics_facts(root.path()).render_nodes.empty());
}

}  // namespace
}  // namespace zemvo::shell
