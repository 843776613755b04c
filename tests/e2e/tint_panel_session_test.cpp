// The tint gradient editor driven from code through the loaded module: the strip drawn to a
// PNG, key operations as clicks and drags ending in a written object file, and the failures a
// user of the tool can meet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "refhost/formats/lwo2_reader.h"
#include "refhost/session/session_error.h"
#include "refhost/session/tint_gradient_record.h"
#include "refhost/session/tint_panel_session.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The tests read these two in place rather than from a copy, so every edit must write to a scratch
// folder. Two of the tests compare the bytes before and after to hold the editor to that.
const fs::path kDemo = kExamples / "demo.lws";
const fs::path kPaintedCube = kExamples / "objects" / "painted_cube.lwo";

// Names the object because the demo has a surface "Painted" on both the cube and the pyramid, and
// without a name the call is refused as ambiguous. The snapshot goes into the scratch folder,
// where a test can list what stays behind.
TintPanelOptions cubeOptions(const ScratchFolder& scratch) {
    TintPanelOptions o;
    o.session = moduleOptions();
    o.object = "painted_cube";
    o.session.tempDirectory = scratch.path();
    return o;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Pixels lie row by row from the top, three bytes each: in a strip 268 wide, (267, 17) starts
    // at (17 * 268 + 267) * 3 = 14469. There is no range check, so assert the picture's size
    // before calling this.
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Asks the decoder for three channels whatever the file holds, which is what the factor 3 here and
// in Picture::at relies on. A file that cannot be decoded gives an empty rgb instead of an error,
// so callers find out through their size checks.
Picture readPng(const fs::path& path) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &p.width, &p.height, &n, 3);
    if (!data) return p;
    p.rgb.assign(data,
                 data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

TEST(TintPanelSession, DrawsTheStripOrTheWholePanel) {
    ScratchFolder scratch;
    TintPanelOptions options = cubeOptions(scratch);
    drawTintStrip(kDemo, "Painted", scratch / "strip.png", options);
    const Picture strip = readPng(scratch / "strip.png");
    // These must be assertions that stop the test: the pixel reads below index into the buffer by
    // these sizes. Column 267 is the last of the 268, so it stands for position 1 on the gradient.
    ASSERT_EQ(strip.width, 268);
    ASSERT_EQ(strip.height, 20);
    EXPECT_EQ(strip.at(50, 0), (std::array<int, 3>{96, 96, 96}));
    EXPECT_EQ(strip.at(50, 19), (std::array<int, 3>{96, 96, 96}));
    // Key 3 (at 1: 0.2, 0.75, 0.65) has its swatch at the right end.
    EXPECT_EQ(strip.at(267, 17), (std::array<int, 3>{51, 191, 166}));

    options.wholePanel = true;
    drawTintStrip(kDemo, "Painted", scratch / "panel.png", options);
    const Picture panel = readPng(scratch / "panel.png");
    // The panel's exact size is left open; it is enough that it exceeds the strip both ways, which
    // shows that the option changed what was drawn.
    EXPECT_GT(panel.width, 268);
    EXPECT_GT(panel.height, 20);
    // The snapshot is gone again, and nothing else was left in the temp folder.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(scratch.path()))
        left.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no defined order, so the names are sorted before
    // the comparison with a fixed list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"panel.png", "strip.png"}));
}

TEST(TintPanelSession, EditsBecomeKeysOfTheWrittenObject) {
    ScratchFolder scratch;
    const std::string sceneBefore = readFile(kDemo), objectBefore = readFile(kPaintedCube);
    std::vector<TintGradientOp> ops;
    // Key numbers refer to the gradient as the earlier operations left it. After the first insert
    // the keys are 0, 0.35, 0.5, 0.7, 1, so "copy 2 4" takes the new orange key to the end and
    // "delete 3" removes 0.7. Reordering these texts changes which keys they hit.
    for (const char* text : {"insert 0.5 #ff8000", "move 1 0.2", "colour 0 #00ff00", "copy 2 4",
                             "delete 3", "insert 0.9"})
        ops.push_back(parseTintGradientOp(text));
    const fs::path output = scratch / "edited.lwo";
    const std::vector<TintKeyRecord> keys =
        editTintGradient(kDemo, "Painted", ops, output, cubeOptions(scratch));

    // Keys 0, 0.35, 0.7, 1. The insert clicks column 134 (134 / 267 = 0.5019) and drags the
    // new orange key onto the grid: 0.5 as typed; the move drags 0.35 to column 53, 0.1985 on
    // the grid 0.2; key 0 turns green; the last key takes the orange; 0.7 goes; the last insert
    // clicks column 240 (0.8989) and lands on 0.9. Positions are saved as floats.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].position, 0.0);
    // The comparison is exact, so the expected value has to take the same way through float: 0.2f
    // widened to double is about 0.200000003, not 0.2. The end positions 0 and 1 are exact in both
    // types and need no cast.
    EXPECT_EQ(keys[1].position, static_cast<double>(0.2f));
    EXPECT_EQ(keys[2].position, static_cast<double>(0.5f));
    EXPECT_EQ(keys[3].position, static_cast<double>(0.9f));
    EXPECT_EQ(keys[4].position, 1.0);
    EXPECT_NEAR(keys[0].colour[1], 1.0, 1e-6);
    EXPECT_NEAR(keys[2].colour[0], 1.0, 1e-6);
    // Hex 80 is 128, so the green part of #ff8000 is 128 / 255, about 0.502, and not one half; the
    // tolerance is far smaller than that difference.
    EXPECT_NEAR(keys[2].colour[1], 128.0 / 255.0, 1e-6);
    EXPECT_EQ(keys[4].colour, keys[2].colour);

    // The written object holds them; the scene and its object are as they were.
    const ObjectMesh written = loadLwo2(output);
    const auto gradients = tintGradients(written);
    ASSERT_EQ(gradients.size(), 1u);
    // Stops the test on a count mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(gradients[0].keys.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(gradients[0].keys[i].position, keys[i].position);
    EXPECT_EQ(readFile(kDemo), sceneBefore);
    EXPECT_EQ(readFile(kPaintedCube), objectBefore);
}

TEST(TintPanelSession, RefusalsNameTheFileAndTheSurface) {
    // An empty object means that none is named, so the surface is looked for across the scene's
    // objects. Every string in message must occur in the error text, in whatever order.
    struct Case {
        const char* what;
        std::string surface;
        std::string object;
        std::vector<std::string> ops;
        bool readOnlyTemp;
        std::vector<std::string> message;
    };
    // The first three cases carry no operations, so the refusal can come only from finding the
    // surface. The insert at 0.36 fails because of its distance on the strip: 0.36 * 267 is about
    // column 96 and key 1 at 0.35 about column 93, three pixels apart.
    const Case cases[] = {
        {"unknown surface", "Nowhere", "", {}, false, {"demo.lws", "\"Nowhere\"", "no object"}},
        {"surface in two objects",
         "Painted",
         "",
         {},
         false,
         {"several objects", "painted_cube", "painted_pyramid"}},
        {"surface without a tint shader",
         "Chrome",
         "",
         {},
         false,
         {"ball.lwo", "\"Chrome\"", "no Varnix tint shader"}},
        {"key out of range",
         "Painted",
         "painted_cube",
         {"delete 7"},
         false,
         {"painted_cube.lwo", "\"Painted\"", "no key 7", "4 keys"}},
        {"end key moved", "Painted", "painted_cube", {"move 3 0.5"}, false, {"key 3", "end key"}},
        {"insert on a key",
         "Painted",
         "painted_cube",
         {"insert 0.36"},
         false,
         {"key 1", "within 5 pixels"}},
        {"snapshot that cannot be written",
         "Painted",
         "painted_cube",
         {"insert 0.5"},
         true,
         {"\"Painted\"", "Couldn't write the snapshot file", "Varnix_Clipboard_"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a file written by one case cannot be mistaken for the
        // output of the next.
        ScratchFolder scratch;
        TintPanelOptions options = cubeOptions(scratch);
        options.object = c.object;
        if (c.readOnlyTemp) {
            // A folder below a plain file cannot hold files for anyone, whoever runs the test.
            writeFile(scratch / "plain", "x");
            options.session.tempDirectory = scratch / "plain" / "temp";
        }
        std::vector<TintGradientOp> ops;
        // Parsing stays outside the try block: a text that does not parse then fails the test by
        // its exception and cannot pass as the refusal expected from the editor.
        for (const std::string& text : c.ops)
            ops.push_back(parseTintGradientOp(text));
        const fs::path output = scratch / "out.lwo";
        try {
            editTintGradient(kDemo, c.surface, ops, output, options);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const SessionError& e) {
            for (const std::string& part : c.message)
                EXPECT_THAT(e.what(), HasSubstr(part)) << c.what;
        }
        // Checked whether or not the call threw, since a refusal must come before the output file
        // exists.
        EXPECT_FALSE(fs::exists(output)) << c.what;
    }
}

// The tool's --surface branches: the same editor, reached from the command line; the
// environment's temporary folder holds the snapshot.
TEST(TintPanelSession, TheToolDrawsAndEditsThroughTheSurfaceOptions) {
    ScratchFolder scratch;
    const fs::path png = scratch / "strip.png", lwo = scratch / "edited.lwo";
    const ToolRun panel = runTool({"panel", kDemo.string(), "--surface", "Painted", "--object",
                                   "painted_cube", "-o", png.string()});
    ASSERT_EQ(panel.exitCode, 0) << panel.err;
    EXPECT_EQ(readPng(png).width, 268);

    const ToolRun edit =
        runTool({"edit", kDemo.string(), "--surface", "Painted", "--object", "painted_cube",
                 "--key", "insert 0.5 #ff0000", "--key", "delete 1", "-o", lwo.string()});
    ASSERT_EQ(edit.exitCode, 0) << edit.err;
    const auto gradients = tintGradients(loadLwo2(lwo));
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].keys.size(), 4u); // four keys, one inserted, one deleted

    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The refused runs share one output name, which works because none of them may create it; a
    // file left by one would make the later ones fail too.
    const fs::path refused = scratch / "refused.lwo";
    for (const Case& c : std::vector<Case>{
             {{"edit", kDemo.string(), "--surface", "Painted", "--object", "painted_cube",
               "--key", "delete 9", "-o", refused.string()},
              "9"},
             {{"edit", kDemo.string(), "--surface", "Painted", "--object", "painted_cube",
               "--key", "spin 1", "-o", refused.string()},
              "spin"},
             {{"edit", kDemo.string(), "--surface", "Painted", "--set", "Random Seed=2", "-o",
               refused.string()},
              "--item"},
             {{"panel", kDemo.string(), "-o", refused.string()}, "--item or --surface"},
         }) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_FALSE(fs::exists(refused)) << c.message;
    }
}

TEST(TintPanelSession, TheSourceObjectIsNeverTheOutput) {
    ScratchFolder scratch;
    const std::string before = readFile(kPaintedCube);
    // The operation itself is valid, as column 134 is far from the keys at 0.35 and 0.7, so the
    // output path is what causes the refusal.
    EXPECT_THROW(editTintGradient(kDemo, "Painted", {parseTintGradientOp("insert 0.5")},
                                  kPaintedCube, cubeOptions(scratch)),
                 SessionError);
    EXPECT_EQ(readFile(kPaintedCube), before);
}

TEST(TintPanelSession, OperationTextsParseOrSayWhatIsWrong) {
    using Kind = TintGradientOp::Kind;
    const TintGradientOp insert = parseTintGradientOp("insert 0.25 #ff8000");
    EXPECT_EQ(insert.kind, Kind::Insert);
    EXPECT_EQ(insert.position, 0.25);
    // The colour is optional in the text, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(insert.colour);
    EXPECT_FLOAT_EQ((*insert.colour)[1], 128.0f / 255.0f);
    const TintGradientOp copy = parseTintGradientOp("copy 1 3");
    EXPECT_EQ(copy.kind, Kind::Copy);
    EXPECT_EQ(copy.key, 1u);
    EXPECT_EQ(copy.toKey, 3u);
    EXPECT_EQ(parseTintGradientOp("color 2 #000000").kind, Kind::Colour);
    // The upper limit belongs to the range: 1 parses here, while 1.5 is refused in the table
    // below. Whether a key may really go there is left to the editor.
    EXPECT_EQ(parseTintGradientOp("move 2 1").position, 1.0);

    // A wrong number of words is answered with the operation's usage, as for "insert" and "delete
    // 1 2". NaN needs its own refusal because comparisons with it are false, so a test for below 0
    // or above 1 would let it through.
    const std::pair<const char*, const char*> bad[] = {
        {"", "empty"},
        {"paint 1", "unknown operation \"paint\""},
        {"insert", "insert POSITION"},
        {"insert 1.5", "outside 0 .. 1"},
        {"insert nan", "not a number"},
        {"move -1 0.5", "not a key number"},
        {"colour 1 #ff80", "not a colour"},
        {"colour 1 ff8000", "not a colour"},
        {"delete 1 2", "delete KEY"},
    };
    for (const auto& [text, message] : bad) {
        try {
            parseTintGradientOp(text);
            ADD_FAILURE() << text;
        } catch (const SessionError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << text;
            // The message must also quote the whole text as typed, so that one bad operation can
            // be found among several; for the empty text that is a bare pair of quotes.
            EXPECT_THAT(e.what(), HasSubstr(std::string("\"") + text + "\"")) << text;
        }
    }
}

} // namespace
} // namespace refhost::e2e
