#include "refhost/services/file_io_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    dev_t device = 0;     // which file openSave made, so that only that one is removed again
    ino_t inode = 0;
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
    // The name comes from a plug-in (often a scratch file in a shared temporary folder): a
    // symbolic link there is never followed, so a planted link can neither redirect the write nor
    // make its target appear. A new file is created exclusively, which also tests that the folder
    // takes files; an existing one is opened for writing without changing it.
    auto file = std::make_unique<SaveFile>();
    file->path = name;
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        file->created = true;
    } else if (errno == EEXIST) {
        fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return nullptr;
    file->device = info.st_dev;
    file->inode = info.st_ino;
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
            writeFileReplacingNoLinks(file->path,
                                      file->text ? file->text->text() : file->binary->bytes());
            written = true;
        } catch (const std::exception&) {
            // The module cannot be told (closeSave returns nothing); the file is left as it was.
        }
    }
    // Removes the empty file openSave made, and only that: whatever took its name since stays.
    struct stat info {};
    if (!written && file->created && ::lstat(file->path.c_str(), &info) == 0 &&
        info.st_dev == file->device && info.st_ino == file->inode)
        ::unlink(file->path.c_str());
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
