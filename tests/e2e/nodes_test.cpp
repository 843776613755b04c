// `varnix nodes` on a scene with known geometry: a null instancer at a known place and heading,
// animated along X, and a 3 x 2 point grid, both without random rotation or scale, so every value
// can be worked out by hand. Also the JSON form, and bad input named with the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "refhost/scene/mesh_factory.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

using Matrix = std::array<double, 12>; // row-major 3x4

struct NodeRow {
    std::string item, itemName;
    int node = -1;
    int representative = -1;
    std::string representativeName;
    std::string sourceId;
    double random = -1.0;
    int frame = -1;
    double time = -1.0;
    Matrix toWorld{};
    Matrix toLocal{};
};

const std::string kKnownScene = (kTestData / "scenes" / "nodes_known.lws").string();
constexpr double kTolerance = 1e-6; // floats of values near 1 to 10

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The rows of the CSV form, after checking its header.
std::vector<NodeRow> parseCsv(const std::string& text) {
    std::vector<std::string> lines = split(text, '\n');
    std::string header =
        "item,itemName,node,representative,representativeName,sourceId,random,frame,time";
    for (const char* name : {"toWorld", "toLocal"})
        for (int i = 0; i < 12; ++i)
            header += "," + std::string(name) + std::to_string(i);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return {};
    EXPECT_EQ(lines[0], header);
    std::vector<NodeRow> rows;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::vector<std::string> f = split(lines[l], ',');
        EXPECT_EQ(f.size(), 33u) << lines[l];
        if (f.size() != 33u) continue;
        NodeRow& row = rows.emplace_back();
        row.item = f[0];
        row.itemName = f[1];
        row.node = std::stoi(f[2]);
        row.representative = std::stoi(f[3]);
        row.representativeName = f[4];
        row.sourceId = f[5];
        row.random = std::stod(f[6]);
        row.frame = std::stoi(f[7]);
        row.time = std::stod(f[8]);
        for (int i = 0; i < 12; ++i) {
            row.toWorld[i] = std::stof(f[9 + i]); // matrices are floats in either format
            row.toLocal[i] = std::stof(f[21 + i]);
        }
    }
    return rows;
}

std::vector<NodeRow> parseJson(const std::string& text) {
    std::vector<NodeRow> rows;
    for (const json& o : json::parse(text)) {
        NodeRow& row = rows.emplace_back();
        row.item = o.at("item");
        row.itemName = o.at("itemName");
        row.node = o.at("node");
        row.representative = o.at("representative");
        row.representativeName = o.at("representativeName");
        row.sourceId = o.at("sourceId");
        row.random = o.at("random");
        row.frame = o.at("frame");
        row.time = o.at("time");
        for (int i = 0; i < 12; ++i) {
            row.toWorld[i] = o.at("toWorld").at(i).get<float>();
            row.toLocal[i] = o.at("toLocal").at(i).get<float>();
        }
    }
    return rows;
}

std::vector<NodeRow> runNodes(const std::vector<std::string>& extra, bool asJson = false) {
    std::vector<std::string> arguments{"nodes", kKnownScene};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (asJson) arguments.insert(arguments.end(), {"--format", "json"});
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return asJson ? parseJson(run.out) : parseCsv(run.out);
}

void expectMatrix(const Matrix& actual, const Matrix& expected, const char* what) {
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << what << " element " << i;
}

// The null "Spawner" (0x10000001): heading 90 degrees, so its X axis points along -Z and its Z
// axis along +X; at (x, 2, 3). Seed 5: the random value of element 16 * 5, worked out as
// frac((1 + sin 80) * 80.42^2 * golden ratio).
void expectSpawner(const NodeRow& row, double x) {
    EXPECT_EQ(row.item, "0x10000001");
    EXPECT_EQ(row.itemName, "Spawner");
    EXPECT_EQ(row.node, 0);
    EXPECT_EQ(row.representative, 0);
    EXPECT_EQ(row.representativeName, "simple_cube");
    EXPECT_EQ(row.sourceId, "0x10000001");       // the null emitter's source is the item
    EXPECT_DOUBLE_EQ(row.time, (x - 1.0) / 2.0); // 24 frames a second, x = 1 + 2 t
    EXPECT_EQ(row.frame, static_cast<int>(std::lround(row.time * 24.0)));
    EXPECT_EQ(row.random, 0.95178276221045621);
    expectMatrix(row.toWorld, {0, 0, 1, x, 0, 1, 0, 2, -1, 0, 0, 3}, "Spawner toWorld");
    // The inverse: transposed axes and -R^T t.
    expectMatrix(row.toLocal, {0, 0, -1, 3, 0, 1, 0, -2, 1, 0, 0, -x}, "Spawner toLocal");
}

// The grid (0x10000002) at (0, 1, 0): points x fastest in {-1, 0, 1}, z in {-0.5, 0.5}; identity
// axes, the random value of the point's scan index c: frac((1 + sin c) * (c + 0.42)^2 * golden
// ratio).
void expectGrid(const std::vector<NodeRow>& rows) {
    std::set<std::string> sources;
    const double randomOfPoint[6] = {0.2854211956154814,   0.0079901127723758236,
                                     0.092224139774423008, 0.59589327646618173,
                                     0.68760912369319982,  0.95241193809825853};
    for (int c = 0; c < 6; ++c) {
        const NodeRow& row = rows[1 + c];
        SCOPED_TRACE("grid point " + std::to_string(c));
        const double x = c % 3 - 1.0, z = c / 3 - 0.5;
        EXPECT_EQ(row.item, "0x10000002");
        EXPECT_EQ(row.node, c);
        EXPECT_EQ(row.representative, 0);
        EXPECT_EQ(row.random, randomOfPoint[c]);
        expectMatrix(row.toWorld, {1, 0, 0, x, 0, 1, 0, 1, 0, 0, 1, z}, "grid toWorld");
        expectMatrix(row.toLocal, {1, 0, 0, -x, 0, 1, 0, -1, 0, 0, 1, -z}, "grid toLocal");
        EXPECT_NE(row.sourceId, "0x0");
        sources.insert(row.sourceId);
    }
    EXPECT_EQ(sources.size(), 6u); // one point handle per instance
}

TEST(NodesCommand, CsvListsEveryNodeInRegistryOrderWithHandWorkedValues) {
    const std::vector<NodeRow> rows = runNodes({});
    ASSERT_EQ(rows.size(), 7u);
    expectSpawner(rows[0], 1.0);
    expectGrid(rows);
}

TEST(NodesCommand, JsonGivesTheSameNodesAsCsv) {
    const std::vector<NodeRow> csv = runNodes({});
    const std::vector<NodeRow> rows = runNodes({}, true);
    ASSERT_EQ(rows.size(), 7u);
    ASSERT_EQ(csv.size(), 7u);
    expectSpawner(rows[0], 1.0);
    expectGrid(rows);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].sourceId, csv[k].sourceId);
        EXPECT_EQ(rows[k].random, csv[k].random);
        EXPECT_EQ(rows[k].toWorld, csv[k].toWorld);
        EXPECT_EQ(rows[k].toLocal, csv[k].toLocal);
    }
}

// The Spawner moves linearly from x = 1 at frame 0 to x = 3 at frame 24 (24 frames per second).
TEST(NodesCommand, FrameMovesTheAnimatedInstancer) {
    for (const auto& [frame, x] : {std::pair{12, 2.0}, std::pair{24, 3.0}, std::pair{6, 1.5}}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<NodeRow> rows = runNodes({"--frame", std::to_string(frame)});
        ASSERT_EQ(rows.size(), 7u);
        expectSpawner(rows[0], x);
        expectGrid(rows);
    }
}

// Right-handed rows: the Spawner's heading of +90 degrees (its Z axis along host +X) becomes a
// turn of -90 degrees about Y once Z is mirrored: q = (0, -sin 45, 0, cos 45), at (1, 2, -3).
TEST(NodesCommand, RightHandedRowsGivePositionQuaternionAndScaleInTheMirroredFrame) {
    const ToolRun run =
        runTool({"nodes", kKnownScene, "--axes", "right-handed", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json rows = json::parse(run.out);
    ASSERT_EQ(rows.size(), 7u);
    const double h = std::sqrt(0.5);
    const std::vector<double> position = rows[0]["position"], rotation = rows[0]["rotation"],
                              scale = rows[0]["scale"];
    const std::vector<double> expected[3] = {{1, 2, -3}, {0, -h, 0, h}, {1, 1, 1}};
    const std::vector<double>* actual[3] = {&position, &rotation, &scale};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(actual[k]->size(), expected[k].size());
        for (std::size_t i = 0; i < expected[k].size(); ++i)
            EXPECT_NEAR((*actual[k])[i], expected[k][i], kTolerance) << k << " " << i;
    }
    // The matrices mirrored: S M S, S = diag(1, 1, -1).
    Matrix toWorld{};
    for (int i = 0; i < 12; ++i)
        toWorld[i] = rows[0]["toWorld"][i].get<float>();
    expectMatrix(toWorld, {0, 0, -1, 1, 0, 1, 0, 2, 1, 0, 0, -3}, "right-handed toWorld");

    // CSV: the ten columns before the matrices.
    const ToolRun csv = runTool({"nodes", kKnownScene, "--axes", "right-handed"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_THAT(split(csv.out, '\n')[0],
                HasSubstr(",time,px,py,pz,qx,qy,qz,qw,sx,sy,sz,toWorld0,"));
}

TEST(NodesCommand, DisabledInstancersAreLeftOut) {
    // varnix_settings.lws: the null "Spawner" carries an enabled instancer (seed 777; a null
    // always emits through the null emitter) and a disabled one (seed 12).
    const ToolRun run = runTool(
        {"nodes", (kTestData / "scenes" / "varnix_settings.lws").string(), "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<NodeRow> rows = parseJson(run.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item, "0x10000001");
    EXPECT_EQ(rows[0].random, 0.10290522873401642); // element 16 * 777 of the hash
}

// A square of side 2 in the XZ plane from the origin: one polygon (handle 0x1), surface
// "Default".
ObjectMesh squareOfSideTwo() {
    ObjectMesh square;
    square.ensureSurface("Default");
    MeshLayer& layer = square.layers.emplace_back();
    layer.points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    MeshPolygon& face = layer.polygons.emplace_back();
    face.vertices = {0, 1, 2, 3};
    face.surface = "Default";
    return square;
}

TEST(NodesCommand, ASurfaceInstancerListsEveryCellsInstanceInTheStatedOrder) {
    // A square of side 2 in the XZ plane (one polygon, handle 0x1) carries a "Surface"
    // instancer: 4 corners x 64 cells. Patch 0 (at corner (0, 0, 0)) maps the cell centre (u, v)
    // to x = 1 - u, z = 1 - v; its cells come in rows of v, u fastest; then patch 1.
    ScratchFolder folder;
    InstancerSettings settings;
    settings.emitterType = 2;
    settings.entries.emplace_back().object = 0x10000000;
    const ObjectMesh square = squareOfSideTwo();
    const auto scene = writeInstancerScene(
        folder, {{"cube.lwo", unitCube(0.1)}, {"square.lwo", square}}, "", 0x10000001, settings);
    const ToolRun run = runTool({"nodes", scene.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<NodeRow> rows = parseCsv(run.out);
    ASSERT_EQ(rows.size(), 256u);
    struct Expected {
        std::size_t row;
        double x, z;
    };
    for (const Expected& e :
         {Expected{0, 15.0 / 16, 15.0 / 16}, Expected{1, 13.0 / 16, 15.0 / 16},
          Expected{8, 15.0 / 16, 13.0 / 16}, Expected{63, 1.0 / 16, 1.0 / 16}}) {
        SCOPED_TRACE("row " + std::to_string(e.row));
        const NodeRow& row = rows[e.row];
        EXPECT_EQ(row.item, "0x10000001");
        EXPECT_EQ(row.node, static_cast<int>(e.row));
        EXPECT_EQ(row.representative, 0);
        EXPECT_EQ(row.sourceId, "0x1");
        expectMatrix(row.toWorld, {1, 0, 0, e.x, 0, 1, 0, 0, 0, 0, 1, e.z}, "toWorld");
        expectMatrix(row.toLocal, {1, 0, 0, -e.x, 0, 1, 0, 0, 0, 0, 1, -e.z}, "toLocal");
        EXPECT_EQ(row.random * 256.0, std::floor(row.random * 256.0)) << "one of k / 256";
    }
    // Patch 0, cell (0, 0): the hash of 0.125f, 0.125f and 1471.0f, worked out by hand.
    EXPECT_EQ(rows[0].random, 109.0 / 256.0);
    // Patch 1 starts at row 64, at corner (2, 0, 0): its first cell lies near the centre.
    EXPECT_GT(rows[64].toWorld[3], 1.0);
}

// A surface emitter lists exactly the instances the renderer shows: none where the first
// representative has no geometry (whatever the others have), and, when no representative has any,
// no polygon is even read, so a degenerate one stops nothing. A row limit is stated and honoured
// before anything is printed.
TEST(NodesCommand, ASurfaceEmitterListsOnlyTheInstancesThatExist) {
    const ObjectMesh square = squareOfSideTwo();
    ObjectMesh degenerate = square;
    MeshPolygon& line = degenerate.layers[0].polygons.emplace_back();
    line.vertices = {0, 1};
    line.surface = "Default";
    constexpr ItemId kCube = 0x10000000, kEmpty = 0x10000002;
    struct Case {
        const char* what;
        ObjectMesh emitter;
        std::vector<ItemId> entries;
        std::vector<std::string> options;
        int exitCode;
        std::size_t rows;
        std::string message;
    };
    const std::vector<Case> cases{
        {"the first entry shows the cube", square, {kCube, kEmpty}, {}, 0, 256, ""},
        {"the first entry has no geometry", square, {kEmpty, kCube}, {}, 0, 0, ""},
        {"no entry has geometry", degenerate, {kEmpty}, {}, 0, 0, ""},
        {"more than the limit",
         square,
         {kCube},
         {"--limit", "255"},
         1,
         0,
         "the surface emitters make more than 255 instances"},
        {"within the limit", square, {kCube}, {"--limit", "256"}, 0, 256, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        InstancerSettings settings;
        settings.emitterType = 2;
        for (ItemId entry : c.entries)
            settings.entries.emplace_back().object = entry;
        const auto scene =
            writeInstancerScene(folder, {{"cube.lwo", unitCube(0.1)}, {"square.lwo", c.emitter}},
                                "AddNullObject 10000002 Empty\n", 0x10000001, settings);
        std::vector<std::string> arguments{"nodes", scene.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        if (c.exitCode == 0)
            EXPECT_EQ(parseCsv(run.out).size(), c.rows);
        else
            EXPECT_EQ(run.out.find("item,node"), std::string::npos) << "no half output";
    }
}

TEST(NodesCommand, BadInputNamesTheFileAndFails) {
    ScratchFolder folder;
    const std::string broken = (folder / "broken.lws").string();
    writeFile(broken, "LWSC\n5\nFramesPerSecond fast\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"nodes", (folder / "missing.lws").string()}, (folder / "missing.lws").string()},
        {{"nodes", broken}, broken + ": line 3"},
        {{"nodes", kKnownScene, "--format", "xml"}, "xml"},
        {{"--module", "/elsewhere/varnix.so", "nodes", kKnownScene}, "/elsewhere/varnix.so"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.message;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_EQ(run.out.find("item,node"), std::string::npos) << "no half output";
    }
}

TEST(NodesCommand, ASceneWithoutInstancersListsNothing) {
    ScratchFolder scratch;
    const std::string scene = (scratch / "plain.lws").string();
    writeFile(scene, "LWSC\n5\n\nAddNullObject 10000000 Just a null\n");
    const ToolRun csv = runTool({"nodes", scene});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_TRUE(parseCsv(csv.out).empty()); // the header line alone
    const ToolRun asJson = runTool({"nodes", scene, "--format", "json"});
    EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
    EXPECT_EQ(asJson.out, "[]\n");
}

// The module keeps a particle's source as an address plus the particle's ID; what the tool prints
// must be the same on every run and machine: the particle IDs, each once.
TEST(NodesCommand, ParticleSourcesAreTheParticleIdsOnEveryRun) {
    const std::string scene = (kExamples / "particles.lws").string();
    const ToolRun first = runTool({"nodes", scene, "--frame", "40"});
    const ToolRun second = runTool({"nodes", scene, "--frame", "40"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    const std::vector<NodeRow> rows = parseCsv(first.out);
    ASSERT_GT(rows.size(), 10u);
    std::set<std::string> sources;
    for (const NodeRow& row : rows) {
        EXPECT_LT(std::stoull(row.sourceId, nullptr, 16), 1000u)
            << row.sourceId; // an ID, no address
        sources.insert(row.sourceId);
    }
    EXPECT_EQ(sources.size(), rows.size());
}

} // namespace
} // namespace refhost::e2e
