// `varnix edit`: settings changed by label through the module's panel, seen by `varnix info`
// and `varnix nodes`, and refused with the scene untouched when the input is bad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "refhost/scene/mesh_factory.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

// ball and rock to clone, an instancer on grid (3 x 3 points, 4 polygons), a light "Sun" and
// no instancer on rock.
std::filesystem::path editScene(const ScratchFolder& folder) {
    InstancerSettings settings;
    settings.seed = 5;
    settings.entries.emplace_back().object = 0x10000000;
    return writeInstancerScene(folder,
                               {{"ball.lwo", unitCube(0.2)}, {"rock.lwo", unitCube(0.3)},
                                {"grid.lwo", gridMesh(3, 3, 1.0)}},
                               "AddLight 20000000\nLightName Sun\n", 0x10000002, settings);
}

nlohmann::json instancerOf(const std::filesystem::path& scene) {
    const ToolRun run = runTool({"info", "--json", scene.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    for (const nlohmann::json& item : report["items"])
        for (const nlohmann::json& plugin : item.value("plugins", nlohmann::json::array()))
            if (plugin.value("class", "") == "CustomObjHandler") return plugin["settings"];
    ADD_FAILURE() << "no instancer in " << run.out;
    return {};
}

nlohmann::json nodesOf(const std::filesystem::path& scene) {
    const ToolRun run = runTool({"nodes", scene.string(), "--format", "json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out);
}

TEST(EditTool, EditsShowInInfoAndNodesAndTheSceneRoundTrips) {
    ScratchFolder folder;
    const auto scene = editScene(folder);
    const auto edited = folder / "edited.lws";
    ASSERT_EQ(nodesOf(scene).size(), 9u); // one instance per point
    const ToolRun edit = runTool({"edit", scene.string(), "--item", "grid", "--set",
                                  "Emitter Type=Polygons", "--press", "Add Object", "--set",
                                  "Object to Clone=rock", "--set", "Random Seed=77", "--set",
                                  "Minimum Size=50%", "--set", "Rotation=Point At", "--set",
                                  "Target Item=Sun", "-o", edited.string()});
    ASSERT_EQ(edit.exitCode, 0) << edit.err;

    const nlohmann::json settings = instancerOf(edited);
    EXPECT_EQ(settings["Emitter Type"], "Polygons");
    EXPECT_EQ(settings["Random Seed"], 77);
    const nlohmann::json& entries = settings["Objects to Clone"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["Object to Clone"]["name"], "ball");
    const nlohmann::json& copy = entries[1];
    EXPECT_EQ(copy["Object to Clone"]["name"], "rock");
    EXPECT_EQ(copy["Rotation"], "Point At");
    EXPECT_EQ(copy["Target Item"]["name"], "Sun");
    EXPECT_EQ(copy["Minimum Scale"][0], 0.5);

    const nlohmann::json nodes = nodesOf(edited);
    EXPECT_EQ(nodes.size(), 4u); // one instance per polygon now

    const auto resaved = folder / "resaved.lws";
    ASSERT_EQ(runTool({"save", edited.string(), "-o", resaved.string()}).exitCode, 0);
    EXPECT_EQ(instancerOf(resaved), settings);
}

TEST(EditTool, BadInputExitsNonZeroWritesNothingAndLeavesTheSceneAlone) {
    ScratchFolder folder;
    const auto scene = editScene(folder);
    const std::string before = readFile(scene);
    const auto output = folder / "out.lws";
    struct Bad {
        std::vector<std::string> edit;
        std::string message;
    };
    const std::vector<Bad> cases{
        {{"--set", "Density=500%"}, "\"Density\": \"500%\" is out of range: from 0% to 100%"},
        {{"--set", "Random Seed=-1"}, "\"Random Seed\": \"-1\" is out of range: from 0 to 65534"},
        {{"--set", "Maximum Size=1e30"},
         "\"Maximum Size\": \"1e30\" is out of range: from -100000000% to 100000000%"},
        {{"--set", "Scaling=Random Scale", "--set", "Minimum Scale=100,1e30,100"},
         "\"Minimum Scale\": \"100,1e30,100\" is out of range"},
        {{"--set", "Density=NaN"}, "\"Density\": \"NaN\" is not a finite number"},
        // Finite as typed, infinite in the float the scene saves.
        {{"--set", "Minimum Rotation=1e300,0,0"},
         "\"Minimum Rotation\": the plug-in did not take \"1e300,0,0\""},
        {{"--set", "Random Seed=seven"}, "is not a whole number"},
        {{"--set", "Sharpness=3"}, "no control \"Sharpness\"; the controls are: \"Random Seed\""},
        {{"--set", "Rotation=Upwards"}, "no choice \"Upwards\"; the choices are: \"Random\""},
        {{"--set", "Density"}, "expected LABEL=VALUE"},
        {{"--press", "Density"}, "\"Density\" is not a button"},
        // The scene has no Varnix volumetric handler to keep it.
        {{"--set", "Just Cast Shadows=on"}, "\"Just Cast Shadows\" is saved with the Varnix volumetric handler"},
        // A good edit before a bad one is not saved either.
        {{"--set", "Random Seed=9", "--set", "Density=-5"}, "\"Density\": \"-5\" is out of range"},
    };
    for (const Bad& c : cases) {
        std::vector<std::string> arguments{"edit", scene.string(), "--item", "grid"};
        arguments.insert(arguments.end(), c.edit.begin(), c.edit.end());
        arguments.insert(arguments.end(), {"-o", output.string()});
        SCOPED_TRACE(c.edit.back());
        const ToolRun run = runTool(arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    const ToolRun noInstancer = runTool(
        {"edit", scene.string(), "--item", "rock", "--set", "Random Seed=1", "-o", output.string()});
    EXPECT_NE(noInstancer.exitCode, 0);
    EXPECT_NE(noInstancer.err.find("item \"rock\" carries no Varnix instancer"), std::string::npos)
        << noInstancer.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(readFile(scene), before);
}

// Every command that writes a file of one kind refuses an output of another before it loads the
// scene, and leaves a file already there as it was.
TEST(EditTool, AnOutputOfTheWrongKindIsRefusedAndLeftAlone) {
    ScratchFolder folder;
    const auto scene = editScene(folder);
    struct Case {
        std::vector<std::string> command;
        std::string output;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"edit", scene.string(), "--item", "grid", "--set", "Random Seed=3"}, "grid.lwo",
         "must be a scene file (.lws)"},
        {{"edit", scene.string(), "--surface", "Default", "--key", "delete 1"}, "again.lws",
         "must be an object file (.lwo)"},
        {{"save", scene.string()}, "ball.LWO", "must be a scene file (.lws)"},
        {{"panel", scene.string(), "--item", "grid"}, "panel.svg",
         "must be a PNG image file (.png)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto output = folder / c.output;
        writeFile(output, "precious");
        std::vector<std::string> arguments = c.command;
        arguments.insert(arguments.end(), {"-o", output.string()});
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("varnix: " + output.string() + ": the output " + c.message),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(output), "precious");
    }
}

// An entry that uses every control of the rotation and scaling sub-panels' second layouts
// ("Point At" shows "Target Item"; "Random Scale" shows the scale triples), with values that
// are not round in either unit.
std::filesystem::path pointAtScene(const ScratchFolder& folder) {
    InstancerSettings settings;
    settings.seed = 5;
    InstancerEntry& e = settings.entries.emplace_back();
    e.object = 0x10000001;
    e.density = 0.1;
    e.rotationType = 2;
    e.rotationMin = {-0.3, 0.1, 0.0};
    e.rotationMax = {1.1, 2.2, 0.7};
    e.rotationStep = {0.25, 0.0, 0.0};
    e.target = 0x20000000;
    e.orientation = 1;
    e.scaleType = 0;
    e.scaleMin = {0.5, 0.75, 1.2};
    e.scaleMax = {2.0, 3.0, 4.0};
    return writeInstancerScene(folder,
                               {{"ball.lwo", unitCube(0.2)},
                                {"rock.lwo", unitCube(0.3)},
                                {"grid.lwo", gridMesh(3, 3, 1.0)}},
                               "AddLight 20000000\nLightName Sun\n", 0x10000002, settings);
}

// The "Label: value" lines `info` prints for the scene's one instancer.
std::vector<std::pair<std::string, std::string>> infoSettings(const std::filesystem::path& scene) {
    const ToolRun run = runTool({"info", scene.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::pair<std::string, std::string>> settings;
    std::istringstream lines(run.out);
    bool inInstancer = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t text = line.find_first_not_of(' ');
        if (text == std::string::npos) continue;
        if (line.compare(text, 13, "Description: ") == 0) {
            inInstancer = true;
            continue;
        }
        if (!inInstancer || line.compare(text, 6, "Entry ") == 0) continue;
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || text < 6) break; // the instancer's block has ended
        settings.emplace_back(line.substr(text, colon - text), line.substr(colon + 2));
    }
    return settings;
}

// Every line `info` shows for an instancer is a label the panel has and a value it takes back:
// set through `edit` as printed, nothing changes. Both layouts of each sub-panel.
TEST(EditTool, InfoLabelsAndValuesAreAcceptedByEdit) {
    struct Case {
        std::filesystem::path (*scene)(const ScratchFolder&);
        std::vector<std::string> shown, notShown;
    };
    const std::vector<Case> cases{
        {editScene, {"Minimum Size", "Maximum Size"}, {"Target Item", "Minimum Scale"}},
        {pointAtScene, {"Target Item", "Minimum Scale", "Maximum Scale"}, {"Minimum Size"}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const auto scene = c.scene(folder);
        const auto settings = infoSettings(scene);
        std::vector<std::string> labels;
        for (const auto& setting : settings)
            labels.push_back(setting.first);
        for (const std::string& label : c.shown)
            EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
        for (const std::string& label : c.notShown)
            EXPECT_EQ(std::find(labels.begin(), labels.end(), label), labels.end()) << label;

        std::vector<std::string> arguments{"edit", scene.string(), "--item", "grid"};
        for (const auto& [label, value] : settings) {
            arguments.push_back("--set");
            arguments.push_back(label + "=" + value);
        }
        const auto out = folder / "out.lws";
        arguments.insert(arguments.end(), {"-o", out.string()});
        const ToolRun edit = runTool(arguments);
        ASSERT_EQ(edit.exitCode, 0) << edit.err;
        EXPECT_EQ(infoSettings(out), settings);
    }
}

// `info --json` gives each setting under "panel" in the units edit takes; a script that sets
// every one back through edit stores exactly what was read.
TEST(EditTool, InfoJsonPanelValuesRoundTripThroughEdit) {
    ScratchFolder folder;
    const auto scene = pointAtScene(folder);
    const nlohmann::json before = instancerOf(scene);
    std::vector<std::string> arguments{"edit", scene.string(), "--item", "grid"};
    const auto typed = [](const nlohmann::json& v) {
        if (v.is_string()) return v.get<std::string>();
        if (!v.is_array()) return v.dump();
        return v[0].dump() + "," + v[1].dump() + "," + v[2].dump();
    };
    for (const nlohmann::json* panel : {&before["panel"], &before["Objects to Clone"][0]["panel"]})
        for (const auto& [label, value] : panel->items()) {
            arguments.push_back("--set");
            arguments.push_back(label + "=" + typed(value));
        }
    ASSERT_EQ(before["Objects to Clone"][0]["panel"]["Density"], 10.000000149011612);
    const auto out = folder / "out.lws";
    arguments.insert(arguments.end(), {"-o", out.string()});
    const ToolRun edit = runTool(arguments);
    ASSERT_EQ(edit.exitCode, 0) << edit.err;
    EXPECT_EQ(instancerOf(out), before);
}

// `edit --list` shows every control of the panel and both sub-panels with its value as --set
// takes it, its kind and its range or choices, and writes nothing.
TEST(EditTool, ListShowsEveryControlWithValueTypeAndRange) {
    ScratchFolder folder;
    const auto scene = pointAtScene(folder);
    const ToolRun run = runTool({"edit", scene.string(), "--item", "grid", "--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {
             "Settings of \"grid\":\n",
             "  Random Seed = 5 (whole number, 0 to 65534)\n",
             "  Emitter Type = Points (choice: \"Points\", \"Polygons\"",
             "  Add Object (button)\n",
             "  Density = 10.000000149011612% (percent, 0% to 100%)\n",
             "  Object to Clone = rock (choice: \"ball\", \"rock\", \"grid\")\n",
             "  Just Cast Shadows = off (switch: on or off)\n",
             "Rotation settings:\n",
             "  Rotation Step = 14.323944",
             "(three angles in degrees H,P,B)\n",
             "  Target Item = Sun (choice: \"ball\", \"rock\", \"grid\", \"Sun\"",
             "Scaling settings:\n",
             "  Minimum Scale = 50%, 75%, 120.00000476837158% (three percentages X,Y,Z, "
             "-100000000% to 100000000%)\n",
             "  Weight Map = (none) (choice: \"(none)\")\n",
         })
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              4); // the scene and its three objects
}

// The viewport colours a user gave the items stay as they were through `save` and `edit`.
TEST(EditTool, SaveAndEditKeepTheItemsViewportColours) {
    ScratchFolder folder;
    const auto scene = editScene(folder);
    std::string text = readFile(scene);
    const std::string plain = "ShowObject 7 -1 0.376471 0.878431 0.941176";
    ASSERT_NE(text.find(plain), std::string::npos);
    text.replace(text.find(plain), plain.size(), "ShowObject 7 -1 0.1 0.2 0.3");
    text.replace(text.find(plain), plain.size(), "ShowObject 6 12");
    writeFile(scene, text);
    const auto out = folder / "out.lws";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"save", scene.string(), "-o", out.string()},
          std::vector<std::string>{"edit", scene.string(), "--item", "grid", "--set",
                                   "Random Seed=3", "-o", out.string()}}) {
        SCOPED_TRACE(command[0]);
        const ToolRun run = runTool(command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string written = readFile(out);
        EXPECT_NE(written.find("ShowObject 7 -1 0.1 0.2 0.3\n"), std::string::npos) << written;
        EXPECT_NE(written.find("ShowObject 6 12\n"), std::string::npos) << written;
    }
}

// A scene written two folders away no longer finds its objects by the paths it keeps: `save`
// and `edit` both write it and say which objects it will miss.
TEST(EditTool, WritingElsewhereWarnsOfObjectsNotFoundLikeSave) {
    ScratchFolder folder;
    const auto scene = editScene(folder);
    std::filesystem::create_directories(folder / "far/away");
    const auto output = folder / "far/away/out.lws";
    const std::vector<std::vector<std::string>> commands{
        {"save", scene.string(), "-o", output.string()},
        {"edit", scene.string(), "--item", "grid", "--set", "Random Seed=3", "-o", output.string()},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        std::filesystem::remove(output);
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(std::filesystem::exists(output));
        for (const char* object : {"ball.lwo", "rock.lwo", "grid.lwo"})
            EXPECT_NE(run.err.find("warning: " + output.string() + ": object file \"" + object +
                                   "\" is not found from the scene's folder"),
                      std::string::npos)
                << run.err;
    }
}

// The module-wide "Just Cast Shadows" is saved by the scene's Varnix volumetric handler.
TEST(EditTool, JustCastShadowsIsSavedWithTheVolumetricHandler) {
    ScratchFolder folder;
    const auto edited = folder / "shadows.lws";
    const ToolRun run =
        runTool({"edit", (kExamples / "weight_maps.lws").string(), "--item", "grid", "--set",
                 "Just Cast Shadows=on", "--content", kExamples.string(), "-o", edited.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = readFile(edited);
    const std::size_t chunk = text.find("{ SHAD");
    ASSERT_NE(chunk, std::string::npos);
    // The chunk's kind tag, then the value.
    std::istringstream values(text.substr(chunk + 6));
    long tag = 0, value = 0;
    values >> tag >> value;
    EXPECT_EQ(value, 1);
}

} // namespace
} // namespace refhost::e2e
