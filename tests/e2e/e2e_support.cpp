#include "tests/e2e/e2e_support.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "refhost/formats/lwo2_writer.h"
#include "refhost/formats/lws_reader.h"
#include "refhost/formats/lws_writer.h"
#include "refhost/scene/four_cc.h"
#include "refhost/state/text_save_state.h"

namespace refhost::e2e {

SessionOptions moduleOptions(HostMode mode) {
    SessionOptions options;
    options.modulePath = kModule.string();
    options.mode = mode;
    return options;
}

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("varnix_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

LWID packed(const char* token) {
    LWID id = 0;
    for (int i = 0; i < 4; ++i)
        id = (id << 8) | static_cast<unsigned char>(token[i]);
    return id;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    ScratchFolder scratch;
    std::string command = shellQuoted(program);
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    command += " >" + shellQuoted((scratch / "out").string());
    command += " 2>" + shellQuoted((scratch / "err").string());
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    run.out = readFile(scratch / "out");
    run.err = readFile(scratch / "err");
    return run;
}

ToolRun runTool(const std::vector<std::string>& arguments) {
    return runProgram(kTool.string(), arguments);
}

std::string instancerText(const InstancerSettings& settings) {
    TextSaveState save;
    const LWSaveState& s = *save.state();
    auto block = [&](const char* token) {
        const LWBlockIdent ident{packed(token), token};
        s.beginBlk(s.writeData, &ident, 0);
    };
    auto i4 = [&](int value) { s.writeI4(s.writeData, &value, 1); };
    auto item = [&](ItemId id) { i4(static_cast<int>(id)); };
    auto fp = [&](double value) {
        const float narrowed = static_cast<float>(value);
        s.writeFP(s.writeData, &narrowed, 1);
    };
    auto triple = [&](const Triple& t) {
        const float narrowed[3] = {static_cast<float>(t[0]), static_cast<float>(t[1]),
                                   static_cast<float>(t[2])};
        s.writeFP(s.writeData, narrowed, 3);
    };
    auto str = [&](const std::string& text) { s.writeStr(s.writeData, text.c_str()); };
    auto integerChunk = [&](const char* token, int value) {
        block(token);
        i4(static_cast<int>(fourCC("INTV")));
        i4(value);
        s.endBlk(s.writeData);
    };

    block("PLUG");
    integerChunk("EMIT", settings.emitterType);
    block("EMOB");
    i4(static_cast<int>(fourCC("EMOB")));
    i4(1604);
    i4(static_cast<int>(settings.entries.size()));
    for (const InstancerEntry& e : settings.entries) {
        fp(e.density);
        str(e.densityMap);
        item(e.object);
        i4(e.applyTransform);
        i4(e.rotationType);
        triple(e.rotationMax);
        triple(e.rotationMin);
        triple(e.rotationStep);
        item(e.target);
        i4(e.orientation);
        i4(e.scaleType);
        triple(e.scaleMax);
        triple(e.scaleMin);
        str(e.scaleMap);
    }
    s.endBlk(s.writeData);
    integerChunk("PREV", settings.previewType);
    integerChunk("SEED", settings.seed);
    s.endBlk(s.writeData);
    return save.finish();
}

std::filesystem::path writeInstancerScene(const ScratchFolder& folder,
                                          const std::vector<std::pair<std::string, ObjectMesh>>& objects,
                                          const std::string& items, ItemId instancer,
                                          const InstancerSettings& settings) {
    std::string text = "LWSC\n5\n";
    for (std::size_t k = 0; k < objects.size(); ++k) {
        saveLwo2(objects[k].second, folder / objects[k].first);
        char id[16];
        std::snprintf(id, sizeof id, "%X", 0x10000000u + static_cast<unsigned>(k));
        text += "LoadObjectLayer 1 " + std::string(id) + " " + objects[k].first + "\n";
    }
    text += items;
    Scene scene = readLws(text, (folder / "s.lws").string(), ContentDirectoryLoader(folder.path()));
    scene.item(instancer)->plugins.push_back(
        {"CustomObjHandler", "Varnix", true, instancerText(settings)});
    writeFile(folder / "s.lws", writeLws(scene));
    return folder / "s.lws";
}

} // namespace refhost::e2e
