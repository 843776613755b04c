// `varnix export` end to end: the per-instance translation, rotation and scale of every example's
// export put together again give each instance's toWorld from `varnix nodes` in the mirrored
// frame, every instance exactly once under its `_ID`; a sheared instance comes as a node of its
// own with its geometry moved into place; a surface field above the stated limit and bad output
// names are refused with nothing written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/scene/mesh_factory.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// A binary glTF file: its JSON and its binary chunk.
struct Glb {
    json document;
    // Stays empty when the file ends with its JSON chunk, as happens when there is no buffer data
    // to store.
    std::string binary;

    // Takes the container apart by fixed offsets: the total length lies at byte 8, the JSON
    // chunk's length at 12 and its text at 20. The binary chunk's own 8-byte header follows the
    // JSON, so with 100 bytes of JSON the text fills bytes 20 to 119 and the binary data starts at
    // 128. The checks are EXPECTs because googletest's fatal assertions cannot be used in a
    // constructor; a failed one is recorded and parsing goes on.
    explicit Glb(const std::filesystem::path& file) {
        const std::string bytes = readFile(file);
        // Copies the bytes out instead of casting the pointer, so alignment does not matter. The
        // value takes the host's byte order, which has to be little-endian as in glTF.
        const auto u32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        EXPECT_EQ(bytes.substr(0, 4), "glTF");
        EXPECT_EQ(u32(8), bytes.size());
        const std::uint32_t jsonLength = u32(12);
        document = json::parse(bytes.substr(20, jsonLength));
        if (bytes.size() > 20 + jsonLength) binary = bytes.substr(28 + jsonLength);
    }

    // The values of accessor `index`, as floats (FLOAT) or whole numbers (UNSIGNED_INT).
    std::vector<double> values(int index) const {
        // Follows accessor to buffer view to bytes and reads the values as tightly packed from the
        // view's start; an accessor's own byteOffset or a view's byteStride is not taken into
        // account.
        const json& a = document["accessors"][static_cast<std::size_t>(index)];
        const json& view = document["bufferViews"][a["bufferView"].get<std::size_t>()];
        // Whatever is neither SCALAR nor VEC3 counts as four components, which suits the ROTATION
        // quaternions.
        const std::size_t components = a["type"] == "SCALAR" ? 1 : a["type"] == "VEC3" ? 3 : 4;
        const std::size_t count = a["count"].get<std::size_t>() * components;
        const std::size_t offset = view["byteOffset"].get<std::size_t>();
        // Both component types read here are 4 bytes wide: 10 VEC4 elements make 40 values and
        // need 160 bytes after the offset.
        EXPECT_LE(offset + 4 * count, binary.size());
        std::vector<double> out(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (a["componentType"] == 5126) {
                float f;
                std::memcpy(&f, binary.data() + offset + 4 * i, 4);
                out[i] = f;
            } else {
                std::uint32_t u;
                std::memcpy(&u, binary.data() + offset + 4 * i, 4);
                // A double holds any 32-bit whole number exactly, so an `_ID` can be cast back
                // without loss.
                out[i] = u;
            }
        }
        return out;
    }
};

// The 3x4 matrix (row-major) of T·R·S, q = (x, y, z, w).
std::array<double, 12> composed(const double* t, const double* q, const double* s) {
    // The formula below gives a pure rotation for a unit quaternion only, so the caller checks the
    // length separately. For example q = (0, 0, 0.7071, 0.7071) gives r[0][0] = 0, r[0][1] = -1
    // and r[1][0] = 1, a quarter turn from X to Y.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    std::array<double, 12> m{};
    for (int i = 0; i < 3; ++i) {
        // Scale acts before rotation, so s[j] multiplies column j; multiplying row i by s[i] would
        // build S·R instead and differ for uneven scales.
        for (int j = 0; j < 3; ++j)
            m[static_cast<std::size_t>(4 * i + j)] = r[i][j] * s[j];
        m[static_cast<std::size_t>(4 * i + 3)] = t[i];
    }
    return m;
}

// A host toWorld in glTF's frame: S·M·S with S = diag(1, 1, -1) (the translation mirrored too).
std::array<double, 12> mirrored(const json& toWorld) {
    std::array<double, 12> m{};
    // An entry changes sign when exactly one of its row and column is Z: entries 2, 6, 8 and 9
    // flip, while entry 10 is negated twice and stays. The translation column takes the row's sign
    // alone, so of entries 3, 7 and 11 just the last flips.
    const double sign[3] = {1, 1, -1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[static_cast<std::size_t>(4 * i + j)] =
                toWorld[static_cast<std::size_t>(4 * i + j)].get<double>() * sign[i] *
                (j < 3 ? sign[j] : 1.0);
    return m;
}

// A scene file name under kExamples and the frame as text, handed unchanged to `--frame`.
struct ExportCase {
    const char* scene;
    const char* frame;
};

class ExportExamples : public ::testing::TestWithParam<ExportCase> {};

// Runs `nodes` and `export` at the same frame, since moving scenes would otherwise give different
// matrices, then looks up each exported instance among the rows of `nodes` by item and node
// number.
TEST_P(ExportExamples, EveryInstanceOfNodesComesOnceWithItsTransformMirrored) {
    const ExportCase c = GetParam();
    const std::string scene = (kExamples / c.scene).string();
    ScratchFolder folder;
    const ToolRun nodes = runTool({"nodes", scene, "--frame", c.frame, "--format", "json"});
    ASSERT_EQ(nodes.exitCode, 0) << nodes.err;
    const ToolRun run =
        runTool({"export", scene, "--frame", c.frame, "-o", (folder / "out.glb").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("wrote " + (folder / "out.glb").string()));
    const Glb glb(folder / "out.glb");

    // toWorld by (instancer item, node).
    std::map<std::pair<std::string, std::size_t>, json> expected;
    for (const json& row : json::parse(nodes.out))
        expected[{row["item"], row["node"].get<std::size_t>()}] = row["toWorld"];
    // Without this an empty list from `nodes` would let the comparison pass with nothing compared.
    ASSERT_FALSE(expected.empty());

    std::set<std::pair<std::string, std::size_t>> seen;
    for (const json& group : glb.document["nodes"]) {
        // Nodes without the instancer mark, such as ordinary scene items, are not part of this
        // comparison.
        if (!group.contains("extras") || !group["extras"].contains("instancer")) continue;
        const std::string item = group["extras"]["item"];
        std::set<std::size_t> ofThisGroup; // a representative in several parts lists each once
        for (const json& childIndex : group["children"]) {
            const json& child = glb.document["nodes"][childIndex.get<std::size_t>()];
            ASSERT_TRUE(child.contains("extensions")) << "the examples have no sheared instance";
            const json& a = child["extensions"]["EXT_mesh_gpu_instancing"]["attributes"];
            // The attributes hold accessor indices, not data. The four arrays run in parallel,
            // entry k of each describing the same instance.
            const std::vector<double> t = glb.values(a["TRANSLATION"]),
                                      r = glb.values(a["ROTATION"]), s = glb.values(a["SCALE"]),
                                      id = glb.values(a["_ID"]);
            // These three checks are fatal because the pointers into t, r and s below rely on the
            // sizes: 5 ids need 15, 20 and 15 values.
            ASSERT_EQ(t.size(), 3 * id.size());
            ASSERT_EQ(r.size(), 4 * id.size());
            ASSERT_EQ(s.size(), 3 * id.size());
            for (std::size_t k = 0; k < id.size(); ++k) {
                const auto node = static_cast<std::size_t>(id[k]);
                SCOPED_TRACE(item + " node " + std::to_string(node));
                const double* q = &r[4 * k];
                EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-6);
                const auto found = expected.find({item, node});
                // Fatal, as the iterator is dereferenced next; it also catches an exported
                // instance that `nodes` does not list.
                ASSERT_NE(found, expected.end());
                const std::array<double, 12> want = mirrored(found->second);
                const std::array<double, 12> got = composed(&t[3 * k], q, &s[3 * k]);
                // The tolerance grows with the entry, because the file stores single-precision
                // floats: 1e-5 around 0, but about 1e-3 around 100.
                for (std::size_t e = 0; e < 12; ++e)
                    ASSERT_NEAR(got[e], want[e], 1e-5 * (1.0 + std::abs(want[e]))) << "entry " << e;
                // The first sight of a node within this group is entered in the overall set, where
                // a second group with the same item and node fails. Repeats inside one group, from
                // a representative's further parts, pass.
                if (ofThisGroup.insert(node).second) {
                    EXPECT_TRUE(seen.insert({item, node}).second) << "listed twice";
                }
            }
        }
    }
    // Everything in `seen` was found in `expected`, so equal sizes mean the two sets are the same
    // and no instance is missing.
    EXPECT_EQ(seen.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExportExamples,
    ::testing::Values(ExportCase{"instancer_on_points.lws", "1"},
                      ExportCase{"instancer_on_polygons.lws", "1"}, ExportCase{"aiming.lws", "1"},
                      ExportCase{"particles.lws", "40"}, ExportCase{"weight_maps.lws", "1"},
                      ExportCase{"surface.lws", "1"}, ExportCase{"demo.lws", "12"}),
    [](const ::testing::TestParamInfo<ExportCase>& example) {
        // Test names may not contain a dot, so the extension is cut off: "demo.lws" becomes
        // "demo".
        const std::string name = example.param.scene;
        return name.substr(0, name.find('.'));
    });

TEST(Export, TheDemosTintedInstancesCarryTheirColour) {
    ScratchFolder folder;
    const ToolRun run = runTool(
        {"export", (kExamples / "demo.lws").string(), "-o", (folder / "demo.glb").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Glb glb(folder / "demo.glb");
    std::size_t tinted = 0;
    std::set<std::vector<double>> colours;
    for (const json& node : glb.document["nodes"]) {
        if (!node.contains("extensions") || !node["extensions"].contains("EXT_mesh_gpu_instancing"))
            continue;
        const json& a = node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"];
        // Instanced nodes without a tint carry no colour attribute and are not counted.
        if (!a.contains("_COLOR_0")) continue;
        const std::vector<double> c = glb.values(a["_COLOR_0"]);
        // Three colour components per instance, which also keeps the steps of three below within
        // the array.
        ASSERT_EQ(c.size(), 3 * glb.values(a["_ID"]).size());
        for (std::size_t k = 0; k < c.size(); k += 3)
            colours.insert({c[k], c[k + 1], c[k + 2]});
        ++tinted;
    }
    EXPECT_EQ(tinted, 2u) << "the painted cube and the painted pyramid";
    EXPECT_GT(colours.size(), 100u) << "every painted instance its own colour";
}

// Baking turns the instances into one mesh, so the colours are looked for in the vertices of its
// primitives and not in instancing attributes.
TEST(Export, TheBakedDemosTintMapBecomesVertexColours) {
    ScratchFolder folder;
    const ToolRun bake =
        runTool({"bake", (kExamples / "demo.lws").string(), "-o", (folder / "baked.lws").string()});
    ASSERT_EQ(bake.exitCode, 0) << bake.err;
    const ToolRun run =
        runTool({"export", (folder / "baked.lws").string(), "-o", (folder / "baked.glb").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Glb glb(folder / "baked.glb");
    std::set<std::vector<double>> colours;
    for (const json& mesh : glb.document["meshes"]) {
        if (mesh["name"] != "baked_scatter") continue;
        for (const json& primitive : mesh["primitives"]) {
            const json& material =
                glb.document["materials"][primitive["material"].get<std::size_t>()];
            const bool painted = material["name"] == "Painted";
            // Checks both directions: the "Painted" surface must have vertex colours and the
            // mesh's other surfaces must not.
            EXPECT_EQ(primitive["attributes"].contains("COLOR_0"), painted) << material["name"];
            if (!painted) continue;
            const std::vector<double> c = glb.values(primitive["attributes"]["COLOR_0"]);
            for (std::size_t k = 0; k < c.size(); k += 3)
                colours.insert({c[k], c[k + 1], c[k + 2]});
        }
    }
    EXPECT_GT(colours.size(), 100u) << "every painted instance its own colour";
}

TEST(Export, AShearedInstanceIsANodeOfItsOwnWithItsGeometryInPlace) {
    // The null instancer of instancer_on_null.lws banked under a parent stretched along Y: its
    // one instance's matrix is S(1, 3, 1)·Rz(0.5), no rotation and scale.
    ScratchFolder folder;
    Scene scene = loadLws(kExamples / "instancer_on_null.lws");
    Item* instancer = scene.findByName("Instancer");
    ASSERT_NE(instancer, nullptr);
    Item& stretch = scene.addNull("Stretch");
    stretch.motion.setConstant(Channel::ScaleY, 3.0);
    instancer->motion.setConstant(Channel::Bank, 0.5);
    ASSERT_TRUE(scene.setParent(instancer->id, stretch.id));
    writeFile(folder / "sheared.lws", writeLws(scene));
    // The changed scene is saved in the scratch folder, so both runs are pointed at the examples
    // folder for its content.
    const std::string content = kExamples.string();
    const ToolRun nodes = runTool(
        {"nodes", (folder / "sheared.lws").string(), "--content", content, "--format", "json"});
    ASSERT_EQ(nodes.exitCode, 0) << nodes.err;
    const ToolRun run = runTool({"export", (folder / "sheared.lws").string(), "--content", content,
                                 "-o", (folder / "out.glb").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("1 sheared, as nodes of their own"));

    const Glb glb(folder / "out.glb");
    const json* own = nullptr;
    for (const json& node : glb.document["nodes"])
        if (node.contains("extras") && node["extras"].contains("sheared")) own = &node;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ((*own)["extras"]["_ID"], 0);
    // The transform is already in the vertices; a matrix on the node would apply it a second time.
    EXPECT_FALSE(own->contains("matrix"));
    // The cube's corners (edge 1 about the origin) moved by toWorld and mirrored bound the mesh.
    const std::array<double, 12> m = mirrored(json::parse(nodes.out)[0]["toWorld"]);
    const json& mesh = glb.document["meshes"][(*own)["mesh"].get<std::size_t>()];
    // The accessor's stated min and max stand for the vertices here, so the points themselves need
    // not be read.
    const json& position =
        glb.document["accessors"]
                    [mesh["primitives"][0]["attributes"]["POSITION"].get<std::size_t>()];
    for (int axis = 0; axis < 3; ++axis) {
        const auto i = static_cast<std::size_t>(4 * axis);
        // A corner has coordinates of ±0.5, and the farthest one along an axis picks the signs
        // that make all three products add up. For S(1, 3, 1)·Rz(0.5) the Y row is 1.438 and 2.633
        // in size, so the mesh reaches 2.036 to either side of the translation.
        const double reach = 0.5 * (std::abs(m[i]) + std::abs(m[i + 1]) + std::abs(m[i + 2]));
        EXPECT_NEAR(position["min"][static_cast<std::size_t>(axis)].get<double>(), m[i + 3] - reach,
                    1e-5);
        EXPECT_NEAR(position["max"][static_cast<std::size_t>(axis)].get<double>(), m[i + 3] + reach,
                    1e-5);
    }
}

// A scratch scene: a square of `side` quads on a side carries a "Surface" instancer cloning a
// one-quad grid.
std::filesystem::path surfaceScene(const ScratchFolder& folder, int side) {
    InstancerSettings settings;
    settings.emitterType = 2;
    settings.entries.emplace_back().object = 0x10000000;
    // gridMesh counts points, not quads, hence side + 1: a side of 63 needs 64 by 64 points.
    return writeInstancerScene(
        folder,
        {{"clone.lwo", gridMesh(2, 2, 0.01)}, {"emitter.lwo", gridMesh(side + 1, side + 1, 1.0)}},
        "", 0x10000001, settings);
}

TEST(Export, RefusesASurfaceFieldAboveTheLimitAndBadOutputNamesWritingNothing) {
    ScratchFolder folder;
    // 63 x 63 quads of 4 corners, 64 instances each: 1,016,064 instances.
    const std::filesystem::path big = surfaceScene(folder, 63);
    const std::filesystem::path out = folder / "out.glb";
    const ToolRun refused = runTool({"export", big.string(), "-o", out.string()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr(big.string()));
    EXPECT_THAT(refused.err, HasSubstr("1016064 instances; export writes at most 1000000"));
    EXPECT_FALSE(std::filesystem::exists(out));

    // The scene is still over the limit, yet the error must be about the file name.
    const ToolRun wrongKind =
        runTool({"export", big.string(), "-o", (folder / "out.obj").string()});
    EXPECT_EQ(wrongKind.exitCode, 1);
    EXPECT_THAT(wrongKind.err, HasSubstr("must end in .glb"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.obj"));

    // surfaceScene uses the same object file names for any side, so the small scene gets a folder
    // of its own.
    ScratchFolder small;
    const ToolRun fits =
        runTool({"export", surfaceScene(small, 2).string(), "-o", (small / "out.gltf").string()});
    ASSERT_EQ(fits.exitCode, 0) << fits.err;
    // 2 x 2 quads of 4 corners with 64 instances each make 1024.
    EXPECT_THAT(fits.out, HasSubstr("1024 instances"));
    // The .gltf form keeps its buffer in a separate file named after the output.
    EXPECT_TRUE(std::filesystem::exists(small / "out.bin"));
}

} // namespace
} // namespace refhost::e2e
