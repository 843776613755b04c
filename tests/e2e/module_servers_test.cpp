// The built module as the host sees it: its server table and the version each activation takes.
#include <gtest/gtest.h>

#include "framework/host/lwhandler.h"
#include "framework/host/lwmodule.h"
#include "refhost/loader/module_library.h"
#include "refhost/scene/scene.h"
#include "refhost/services/service_host.h"
#include "tests/e2e/e2e_support.h"

namespace refhost::e2e {
namespace {

struct ExpectedServer {
    const char* className;
    int version;
};

constexpr ExpectedServer kServers[] = {
    {"VolumetricHandler", 4},  {"PixelFilterHandler", 4}, {"CustomObjHandler", 5},
    {"CustomObjInterface", 4}, {"ShaderHandler", 4},      {"ShaderInterface", 4},
};

TEST(ModuleServers, SixServersInOrderAllNamedVarnix) {
    ModuleLibrary lib(kModule.string());
    ASSERT_EQ(lib.servers().size(), std::size(kServers));
    for (std::size_t i = 0; i < std::size(kServers); ++i) {
        SCOPED_TRACE(kServers[i].className);
        EXPECT_EQ(lib.servers()[i].className, kServers[i].className);
        EXPECT_EQ(lib.servers()[i].name, "Varnix");
        EXPECT_EQ(lib.servers()[i].index, static_cast<int>(i));
    }
}

// A local record big enough for any activation, zeroed, so a refused activation can be seen to
// have written nothing.
union AnyLocal {
    LWCustomObjHandler custom;
    LWVolumetricHandler volumetric;
    LWPixelFilterHandler pixel;
    LWShaderHandler shader;
    LWInterface interface;
};

TEST(ModuleServers, EachActivationTakesOnlyItsVersion) {
    Scene scene;
    ServiceHost host(scene);
    ModuleLibrary lib(kModule.string());
    for (const ExpectedServer& server : kServers) {
        SCOPED_TRACE(server.className);
        for (int version : {server.version - 1, server.version + 1, 0}) {
            LWInstanceFuncs inst{};
            AnyLocal local{};
            local.custom.inst = &inst; // the leading table of every handler record
            const int result = lib.activateRaw(server.className, "Varnix", version,
                                               ServiceHost::globalFunc(), &local);
            EXPECT_EQ(result, AFUNC_BADVERSION) << "version " << version;
            EXPECT_EQ(inst.create, nullptr);
        }
        if (handlerVersion(server.className) != 0) {
            EXPECT_NO_THROW(lib.activate(server.className, "Varnix", server.version,
                                         ServiceHost::globalFunc()));
        } else {
            AnyLocal local{};
            EXPECT_EQ(lib.activateRaw(server.className, "Varnix", server.version,
                                      ServiceHost::globalFunc(), &local),
                      AFUNC_OK);
        }
    }
}

} // namespace
} // namespace refhost::e2e
