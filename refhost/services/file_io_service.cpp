#include "refhost/services/file_io_service.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "refhost/formats/file_output.h"
#include "refhost/services/service_host.h"
#include "refhost/state/binary_load_state.h"
#include "refhost/state/binary_save_state.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"

namespace refhost {

struct FileIoService::LoadFile {
    std::unique_ptr<TextLoadState> text;
    std::unique_ptr<BinaryLoadState> binary;
    LWLoadState table{};
};

struct FileIoService::SaveFile {
    std::string path;
    bool created = false; // openSave made the file
    std::unique_ptr<TextSaveState> text;
    std::unique_ptr<BinarySaveState> binary;
    LWSaveState table{};
};

FileIoService::FileIoService() = default;
FileIoService::~FileIoService() = default;

LWLoadState* FileIoService::openLoad(const char* name, int ioMode) {
    if (!name || (ioMode != LWIO_SCENE && ioMode != LWIO_OBJECT)) return nullptr;
    std::ifstream in(name, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return nullptr;
    auto file = std::make_unique<LoadFile>();
    if (ioMode == LWIO_SCENE) {
        file->text = std::make_unique<TextLoadState>(bytes.str());
        file->table = *file->text->state();
    } else {
        file->binary = std::make_unique<BinaryLoadState>(bytes.str());
        file->table = *file->binary->state();
    }
    LWLoadState* state = &file->table;
    loads_[state] = std::move(file);
    return state;
}

void FileIoService::closeLoad(LWLoadState* state) {
    loads_.erase(state);
}

LWSaveState* FileIoService::openSave(const char* name, int ioMode) {
    if (!name || !*name || (ioMode != LWIO_SCENE && ioMode != LWIO_OBJECT)) return nullptr;
    std::error_code ec;
    const bool existed = std::filesystem::exists(name, ec);
    // Appending opens the file for writing without changing it: the test that it can be written.
    std::FILE* probe = std::fopen(name, "ab");
    if (!probe) return nullptr;
    std::fclose(probe);
    auto file = std::make_unique<SaveFile>();
    file->path = name;
    file->created = !existed;
    if (ioMode == LWIO_SCENE) {
        file->text = std::make_unique<TextSaveState>();
        file->table = *file->text->state();
    } else {
        file->binary = std::make_unique<BinarySaveState>();
        file->table = *file->binary->state();
    }
    LWSaveState* state = &file->table;
    saves_[state] = std::move(file);
    return state;
}

void FileIoService::closeSave(LWSaveState* state) {
    auto it = saves_.find(state);
    if (it == saves_.end()) return;
    std::unique_ptr<SaveFile> file = std::move(it->second);
    saves_.erase(it);
    bool written = false;
    const bool ok = file->text ? (file->text->finish(), file->text->ok())
                               : (file->binary->finish(), file->binary->ok());
    if (ok) {
        try {
            writeFileReplacing(file->path, file->text ? file->text->text() : file->binary->bytes());
            written = true;
        } catch (const std::exception&) {
            // The module cannot be told (closeSave returns nothing); the file is left as it was.
        }
    }
    std::error_code ec;
    if (!written && file->created) std::filesystem::remove(file->path, ec);
}

namespace {

LWLoadState* openLoad(const char* name, int ioMode) {
    ServiceHost* host = ServiceHost::current();
    return host ? host->fileIo().openLoad(name, ioMode) : nullptr;
}

void closeLoad(LWLoadState* state) {
    if (ServiceHost* host = ServiceHost::current()) host->fileIo().closeLoad(state);
}

LWSaveState* openSave(const char* name, int ioMode) {
    ServiceHost* host = ServiceHost::current();
    return host ? host->fileIo().openSave(name, ioMode) : nullptr;
}

void closeSave(LWSaveState* state) {
    if (ServiceHost* host = ServiceHost::current()) host->fileIo().closeSave(state);
}

} // namespace

LWFileIOFuncs fileIoFunctions() {
    return {openLoad, closeLoad, openSave, closeSave};
}

} // namespace refhost
