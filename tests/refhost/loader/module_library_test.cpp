// Opening a module: descriptor checks, startup, the bounded walk of the server table, and
// activation results, each failure named with the file and the server.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "refhost/loader/loader_error.h"
#include "refhost/loader/module_library.h"
#include "tests/refhost/loader/probe_host.h"

namespace refhost::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string loadError(const std::string& path) {
    try {
        ModuleLibrary lib(path);
    } catch (const LoaderError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(ModuleLibrary, OpensStartsAndListsTheServerTable) {
    ModuleLibrary lib(PROBE_GOOD_PATH);
    ASSERT_EQ(lib.servers().size(), 3u);
    EXPECT_EQ(lib.servers()[0].className, "CustomObjHandler");
    EXPECT_EQ(lib.servers()[1].className, "VolumetricHandler");
    EXPECT_EQ(lib.servers()[2].className, "CustomObjInterface");
    for (const ServerInfo& s : lib.servers())
        EXPECT_EQ(s.name, "Probe");
    EXPECT_EQ(lib.serverData(), reinterpret_cast<void*>(4));
    ASSERT_NE(lib.findServer("VolumetricHandler", "Probe"), nullptr);
    EXPECT_EQ(lib.findServer("VolumetricHandler", "Probe")->index, 1);
    EXPECT_EQ(lib.findServer("VolumetricHandler", "Varnix"), nullptr);
    EXPECT_EQ(lib.findServer("ShaderHandler", "Probe"), nullptr);
}

struct BrokenModule {
    const char* name;
    std::string path;
    const char* expected;
};

class ModuleLibraryRejects : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(ModuleLibraryRejects, WithAMessageNamingTheFile) {
    std::string error = loadError(GetParam().path);
    EXPECT_THAT(error, StartsWith(GetParam().path + ": "));
    EXPECT_THAT(error, HasSubstr(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModuleLibraryRejects,
    ::testing::Values(
        BrokenModule{"MissingFile", "/nonexistent/probe.so", "cannot open the module"},
        BrokenModule{"NoDescriptor", PROBE_NO_DESCRIPTOR_PATH, "exports no _mod_descrip"},
        BrokenModule{"BadSync", PROBE_BAD_SYNC_PATH, "sync word 0x12345678, expected 0x04121994"},
        BrokenModule{"BadVersion", PROBE_BAD_VERSION_PATH,
                     "version 2 is not supported, expected 3"},
        BrokenModule{"BadMachine", PROBE_BAD_MACHINE_PATH,
                     "machine 0x00000200, expected 0x00000300"},
        BrokenModule{"StartupFails", PROBE_STARTUP_FAILS_PATH, "startup failed"},
        BrokenModule{"NoEndRecord", PROBE_NO_END_RECORD_PATH, "no end record within 257 records"},
        BrokenModule{"IncompleteRecord", PROBE_INCOMPLETE_RECORD_PATH,
                     "server record 3 is incomplete (it lacks its name)"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ModuleLibrary, ActivationFailuresNameTheServerAndVersion) {
    ModuleLibrary lib(PROBE_GOOD_PATH);
    try {
        lib.activate("CustomObjHandler", "Probe", 4, probeGlobal);
        FAIL() << "a version the server does not accept was activated";
    } catch (const LoaderError& e) {
        EXPECT_THAT(e.what(), StartsWith(std::string(PROBE_GOOD_PATH) +
                                         ": activating "
                                         "CustomObjHandler \"Probe\" with version 4 failed"));
        EXPECT_THAT(e.what(), HasSubstr("AFUNC_BADVERSION"));
    }
    EXPECT_THROW(lib.activate("ShaderHandler", "Probe", 4, probeGlobal), LoaderError);
    EXPECT_THROW(lib.activate("CustomObjInterface", "Probe", 4, probeGlobal), LoaderError);
    EXPECT_EQ(lib.activateRaw("VolumetricHandler", "Probe", 5, probeGlobal, nullptr),
              AFUNC_BADVERSION);
}

TEST(ModuleLibrary, ActivatesAnInterfaceForAnInstance) {
    ModuleLibrary lib(PROBE_GOOD_PATH);
    int dummy = 0;
    LWInterface ui = lib.activateInterface("CustomObjInterface", "Probe", LWINTERFACE_VERSION,
                                           probeGlobal, &dummy);
    EXPECT_EQ(ui.inst, &dummy);
    ASSERT_NE(ui.options, nullptr);
    EXPECT_EQ(ui.options(ui.inst), nullptr);
    EXPECT_THROW(lib.activateInterface("CustomObjInterface", "Probe", 3, probeGlobal, &dummy),
                 LoaderError);
}

TEST(ModuleLibrary, InstancesKeepTheModuleLoadedAfterTheLibraryObjectGoes) {
    MessageSink messages; // the probe says hello on create
    Instance inst;
    {
        ModuleLibrary lib(PROBE_GOOD_PATH);
        inst = lib.activate("CustomObjHandler", "Probe", 5, probeGlobal).create();
    }
    ASSERT_NE(inst.describe(), nullptr); // would crash if the code had been unmapped
    EXPECT_THAT(inst.describe(), HasSubstr("value=4"));
}

// A module linked into the test itself: a one-server table, and counters of startup and shutdown.
int inProcessStarts = 0;
int inProcessShutdowns = 0;
int refuseActivation(int, GlobalFunc*, void*, void*) {
    return AFUNC_BADVERSION;
}
ServerRecord inProcessServers[] = {{"CustomObjHandler", "InProcess", refuseActivation, nullptr},
                                   {nullptr, nullptr, nullptr, nullptr}};

TEST(ModuleLibrary, StartsAModuleLinkedIntoTheProcessWithTheSameChecks) {
    ModuleDescriptor descriptor{MOD_SYSSYNC,
                                MOD_SYSVER,
                                MOD_MACHINE,
                                [] {
                                    ++inProcessStarts;
                                    return static_cast<void*>(&inProcessStarts);
                                },
                                [](void*) { ++inProcessShutdowns; },
                                inProcessServers};
    {
        ModuleLibrary lib = ModuleLibrary::inProcess(&descriptor, "(built in)");
        EXPECT_EQ(inProcessStarts, 1);
        EXPECT_EQ(lib.path(), "(built in)");
        EXPECT_EQ(lib.serverData(), &inProcessStarts);
        ASSERT_EQ(lib.servers().size(), 1u);
        EXPECT_EQ(lib.servers()[0].name, "InProcess");
        try {
            lib.activate("CustomObjHandler", "InProcess", 5, probeGlobal);
            FAIL() << "a refused activation was accepted";
        } catch (const LoaderError& e) {
            EXPECT_THAT(e.what(), StartsWith("(built in): activating CustomObjHandler"));
        }
    }
    EXPECT_EQ(inProcessShutdowns, 1);

    descriptor.sysSync = 0x12345678;
    EXPECT_THROW(
        {
            try {
                ModuleLibrary::inProcess(&descriptor, "(built in)");
            } catch (const LoaderError& e) {
                EXPECT_THAT(e.what(), StartsWith("(built in): bad module descriptor: sync word"));
                throw;
            }
        },
        LoaderError);
    EXPECT_THROW(ModuleLibrary::inProcess(nullptr, "(built in)"), LoaderError);
    EXPECT_EQ(inProcessStarts, 1); // nothing of a rejected descriptor was called
}

} // namespace
} // namespace refhost::test
