// "Instance Update" of the reference host: the module asks the host to refresh an instance
// (redraw, describe again, mark the scene changed) after its panel changed it. The log keeps the
// requests in order, for the host to act on and for tests to check.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "framework/host/lwglobsrv.h"

namespace refhost {

struct InstanceUpdateRequest {
    std::string serverClass; // e.g. "CustomObjHandler"; empty when the module passed null
    void* instance = nullptr;
};

// Like MessageSink, the callback carries no context: it routes to the most recently constructed
// log still alive; with none alive a request is dropped and answered 0. Locked, since a panel
// callback on another thread may send a request.
class InstanceUpdateLog {
public:
    // Answers whether the host knows (class, instance); by default every instance is known.
    using KnownInstance = std::function<bool(const std::string& serverClass, void* instance)>;

    // The function handed out as "Instance Update"; valid for the whole program.
    static LWInstUpdate* function();

    InstanceUpdateLog();
    ~InstanceUpdateLog();
    InstanceUpdateLog(const InstanceUpdateLog&) = delete;
    InstanceUpdateLog& operator=(const InstanceUpdateLog&) = delete;

    // What the host knows; the request is recorded either way, the answer is 1 or 0.
    void setKnownInstance(KnownInstance known);

    std::vector<InstanceUpdateRequest> requests() const;
    void clear();

    // Used by the function.
    int record(const char* serverClass, void* instance);

private:
    mutable std::mutex mutex_;
    std::vector<InstanceUpdateRequest> requests_;
    KnownInstance known_;
};

} // namespace refhost
