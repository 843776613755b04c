// "File IO": a module's load and save over real files in both I/O modes, and files that cannot
// be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwio.h"
#include "refhost/scene/scene.h"
#include "refhost/services/file_io_service.h"
#include "refhost/services/service_host.h"

namespace refhost {
namespace {

namespace fs = std::filesystem;

class FileIoServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("varnix_file_io_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        io = static_cast<LWFileIOFuncs*>(
            ServiceHost::globalFunc()(LWFILEIOFUNCS_GLOBAL, GFUSE_TRANSIENT));
        ASSERT_NE(io, nullptr);
    }
    void TearDown() override { fs::remove_all(folder); }

    Scene scene;
    ServiceHost host{scene};
    fs::path folder;
    LWFileIOFuncs* io = nullptr;
};

TEST_F(FileIoServiceTest, WhatIsSavedLoadsBackInBothModes) {
    static const LWBlockIdent grad{0x47524144, "GRAD"};
    static const LWBlockIdent search[] = {{0x47524144, "GRAD"}, {0, nullptr}};
    for (int mode : {LWIO_SCENE, LWIO_OBJECT}) {
        const std::string path = (folder / ("state" + std::to_string(mode) + ".cfg")).string();
        LWSaveState* save = io->openSave(path.c_str(), mode);
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->ioMode, mode);
        LWSAVE_BEGIN(save, &grad, 1);
        const int values[2] = {7, -3};
        LWSAVE_I4(save, values, 2);
        LWSAVE_END(save);
        io->closeSave(save);
        EXPECT_EQ(host.fileIo().openFiles(), 0u);

        LWLoadState* load = io->openLoad(path.c_str(), mode);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(LWLOAD_FIND(load, search), grad.id) << mode;
        int back[2] = {};
        EXPECT_EQ(LWLOAD_I4(load, back, 2), 2);
        EXPECT_EQ(back[0], 7);
        EXPECT_EQ(back[1], -3);
        io->closeLoad(load);
    }
}

TEST_F(FileIoServiceTest, FilesThatCannotBeOpenedAnswerNull) {
    const fs::path plainFile = folder / "plain";
    std::ofstream(plainFile) << "x";
    const std::string underFile = (plainFile / "inside.cfg").string();
    const std::string missing = (folder / "missing.cfg").string();
    EXPECT_EQ(io->openSave(underFile.c_str(), LWIO_SCENE), nullptr);
    EXPECT_EQ(io->openSave((folder / "no" / "such.cfg").string().c_str(), LWIO_SCENE), nullptr);
    EXPECT_EQ(io->openSave(missing.c_str(), 7), nullptr);
    EXPECT_EQ(io->openLoad(missing.c_str(), LWIO_SCENE), nullptr);
    EXPECT_EQ(io->openLoad(underFile.c_str(), LWIO_OBJECT), nullptr);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(FileIoServiceTest, AFailedSaveLeavesTheOldFileAndRemovesANewOne) {
    const fs::path old = folder / "old.cfg", fresh = folder / "fresh.cfg";
    std::ofstream(old) << "kept";
    for (const fs::path& path : {old, fresh}) {
        LWSaveState* save = io->openSave(path.string().c_str(), LWIO_SCENE);
        ASSERT_NE(save, nullptr);
        LWSAVE_END(save); // an end without a block: the save is spoilt
        io->closeSave(save);
    }
    std::ifstream in(old);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fs::exists(fresh));
}

} // namespace
} // namespace refhost
