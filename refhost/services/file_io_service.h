// "File IO": a module's own load and save over real files, as it loads and saves through a
// scene (I/O mode LWIO_SCENE: the scene text encoding) or an object (LWIO_OBJECT: the binary
// encoding of object files).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "framework/host/lwglobsrv.h"
#include "framework/host/lwio.h"

namespace refhost {

class FileIoService {
public:
    FileIoService();
    ~FileIoService();
    FileIoService(const FileIoService&) = delete;
    FileIoService& operator=(const FileIoService&) = delete;

    // The file's whole content behind a load state; null when it cannot be read or the mode is
    // neither LWIO_SCENE nor LWIO_OBJECT.
    LWLoadState* openLoad(const char* name, int ioMode);
    // Frees the state; unknown states are ignored.
    void closeLoad(LWLoadState* state);
    // A save state for the file; null when the file cannot be created or written (a missing or
    // read-only folder) or the mode is unknown. Nothing is written until closeSave.
    LWSaveState* openSave(const char* name, int ioMode);
    // Writes what was saved (the file is replaced in one rename) and frees the state. A save
    // that went wrong (misused blocks, a failed write) leaves an existing file as it was and
    // removes a file that openSave created.
    void closeSave(LWSaveState* state);

    // The files still open, for tests.
    std::size_t openFiles() const { return loads_.size() + saves_.size(); }

private:
    struct LoadFile;
    struct SaveFile;
    std::map<const LWLoadState*, std::unique_ptr<LoadFile>> loads_;
    std::map<const LWSaveState*, std::unique_ptr<SaveFile>> saves_;
};

// The "File IO" table: every call goes to the current service host's FileIoService (null or
// nothing without one).
LWFileIOFuncs fileIoFunctions();

} // namespace refhost
