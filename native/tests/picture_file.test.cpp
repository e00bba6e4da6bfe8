// The picture beside the map file: what is written, the base64 it is carried
// in, and the command as the page reaches it through the real dispatcher.
#include "actions/picture_file.hpp"
#include "text/base64.hpp"

#include "support/actions_support.hpp"

#include <gtest/gtest.h>

namespace zemvo::actions {
namespace {

using namespace zemvo::test_support;

// zemvo-invoke: one call through the real dispatcher, with only `env`.
Finished invoke_program(const std::string& name, const Json& args, const std::vector<std::string>& env) {
    return run_program({ZEMVO_INVOKE, name, args.dump()}, env);
}

TEST(Base64, DecodesOnlyWellFormedPaddedText) {
    const std::pair<std::string, std::optional<std::string>> cases[]{
        {"", std::string()},
        {"TQ==", std::string("M")},
        {"TWE=", std::string("Ma")},
        {"TWFu", std::string("Man")},
        {"iVBORw0KGgo=", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"AP8A", std::string("\0\xff\0", 3)},
        {"TWF", std::nullopt},     // not a whole group
        {"TW=u", std::nullopt},    // padding inside
        {"T===", std::nullopt},    // too much padding
        {"TWFu\n", std::nullopt},  // white space
        {"TR==", std::nullopt},    // bits left over under the padding
        {"TWE-", std::nullopt},    // the URL alphabet
        {"=TWF", std::nullopt},
        {"TWFuTQ==TWFu", std::nullopt},  // padding before the end
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(text::decode_base64(in), want);
    }
}

TEST(PictureFile, WritesTheSvgAsItIsAndThePngDecodedBesideTheMapFile) {
    TempDir dir;
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>Caf\xC3\xA9 &amp; co</text></svg>";
    Answer a = export_picture(dir.path(), "svg", svg);
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(*a, Json((dir / "home-network.svg").string()));
    EXPECT_EQ(read_bytes(dir / "home-network.svg"), svg);

    a = export_picture(dir.path(), "png", "iVBORw0KGgo=");
    ASSERT_TRUE(a.has_value()) << a.error();
    EXPECT_EQ(*a, Json((dir / "home-network.png").string()));
    EXPECT_EQ(read_bytes(dir / "home-network.png"), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(fs::exists(dir / "home-network.json"));
}

TEST(PictureFile, RefusesWhatItCannotWriteAndLeavesTheOldPicture) {
    TempDir dir;
    write_bytes(dir / "home-network.png", "old");
    write_bytes(dir / "home-network.svg", "old");
    const std::tuple<std::optional<fs::path>, std::string, std::string, std::string> cases[]{
        {std::nullopt, "svg", "<svg/>", "unknown path"},
        {dir.path(), "gif", "R0lG", "That picture format is not known."},
        {dir.path(), "PNG", "iVBO", "That picture format is not known."},
        {dir.path(), "png", "not base64!", "The picture's data is not valid base64."},
        // What a canvas over the engine's size limit gives: "data:," and no picture.
        {dir.path(), "png", "", "The picture is empty; the previous file was left as it was."},
        {dir.path(), "svg", "", "The picture is empty; the previous file was left as it was."},
        {dir.path(), "png", "TWFu", "The picture's data is not a PNG image."},
        {dir.path(), "png", "iVBORw0KGg==", "The picture's data is not a PNG image."},  // cut short
    };
    for (const auto& [folder, format, data, error] : cases) {
        SCOPED_TRACE(format + " " + data);
        EXPECT_EQ(export_picture(folder, format, data), fail(error));
    }
    EXPECT_EQ(read_bytes(dir / "home-network.png"), "old");
    EXPECT_EQ(read_bytes(dir / "home-network.svg"), "old");

    // Not a regular file: refused with the system's text, as the map file is.
    fs::remove(dir / "home-network.svg");
    fs::create_directory(dir / "home-network.svg");
    const Answer a = export_picture(dir.path(), "svg", "<svg/>");
    ASSERT_FALSE(a.has_value());
    EXPECT_TRUE(a.error().ends_with("(os error 21)")) << a.error();
}

TEST(PictureFile, APictureThatIsALinkIsWrittenThroughIt) {
    TempDir dir;
    fs::create_directories(dir / "synced");
    write_bytes(dir / "synced" / "net.svg", "old");
    fs::create_symlink(dir / "synced" / "net.svg", dir / "home-network.svg");
    ASSERT_TRUE(export_picture(dir.path(), "svg", "<svg/>").has_value());
    EXPECT_TRUE(fs::is_symlink(dir / "home-network.svg"));
    EXPECT_EQ(read_bytes(dir / "synced" / "net.svg"), "<svg/>");
}

TEST(PictureFile, TheCommandReadsItsArgumentsInOrderAndWritesInTheDocumentsFolder) {
    TempDir home;
    const std::vector<std::string> env{"HOME=" + home.path().string()};
    Finished run = invoke_program("export_image", {{"data", "<svg/>"}}, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "invalid args `format` for command `export_image`: command export_image missing required key format\n");
    run = invoke_program("export_image", {{"format", "svg"}, {"data", 5}}, env);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.err.starts_with("invalid args `data` for command `export_image`: ")) << run.err;
    run = invoke_program("export_image", {{"format", "svg"}, {"data", "<svg/>"}}, env);
    EXPECT_EQ(run.err, "unknown path\n");

    fs::create_directory(home / "Documents");
    run = invoke_program("export_image", {{"format", "png"}, {"data", "iVBORw0KGgo="}}, env);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string path = (home / "Documents" / "home-network.png").string();
    EXPECT_EQ(Json::parse(run.out), Json(path));
    EXPECT_EQ(read_bytes(path), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace zemvo::actions
