#include "refhost/messages/instance_update_log.h"

#include <algorithm>

namespace refhost {

namespace {

std::mutex logsMutex;
std::vector<InstanceUpdateLog*>& logs() {
    static std::vector<InstanceUpdateLog*> list;
    return list;
}

int instanceUpdate(const char* serverClass, void* instance) {
    std::lock_guard<std::mutex> lock(logsMutex);
    return logs().empty() ? 0 : logs().back()->record(serverClass, instance);
}

} // namespace

LWInstUpdate* InstanceUpdateLog::function() {
    return instanceUpdate;
}

InstanceUpdateLog::InstanceUpdateLog() {
    std::lock_guard<std::mutex> lock(logsMutex);
    logs().push_back(this);
}

InstanceUpdateLog::~InstanceUpdateLog() {
    std::lock_guard<std::mutex> lock(logsMutex);
    logs().erase(std::remove(logs().begin(), logs().end(), this), logs().end());
}

void InstanceUpdateLog::setKnownInstance(KnownInstance known) {
    std::lock_guard<std::mutex> lock(mutex_);
    known_ = std::move(known);
}

std::vector<InstanceUpdateRequest> InstanceUpdateLog::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void InstanceUpdateLog::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

int InstanceUpdateLog::record(const char* serverClass, void* instance) {
    std::lock_guard<std::mutex> lock(mutex_);
    InstanceUpdateRequest request{serverClass != nullptr ? serverClass : "", instance};
    bool known = !known_ || known_(request.serverClass, instance);
    requests_.push_back(std::move(request));
    return known ? 1 : 0;
}

} // namespace refhost
