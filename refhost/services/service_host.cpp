#include "refhost/services/service_host.h"

#include <atomic>
#include <cmath>
#include <filesystem>

#include "refhost/core/host_mode.h"
#include "refhost/panels/panel_host.h"
#include "refhost/particles/particle_services.h"
#include "refhost/services/builtin_services.h"
#include "refhost/services/file_io_service.h"
#include "refhost/services/host_records.h"
#include "refhost/services/mutex_groups.h"
#include "refhost/services/service_catalog.h"

namespace refhost {

namespace {

// The reference host's only global: the host the C callbacks route to.
std::atomic<ServiceHost*> currentHost{nullptr};

void* hostGlobal(const char* serviceName, int useMode) {
    ServiceHost* host = currentHost.load(std::memory_order_acquire);
    return host ? host->request(serviceName, useMode) : nullptr;
}

bool isWordService(std::string_view name) {
    return name == "System ID" || name == "Product Info" || name == "Locale Info";
}

} // namespace

ServiceHost::ServiceHost(Scene& scene, HostMode mode)
    : scene_(&scene), mode_(mode), records_(std::make_unique<HostRecords>()),
      mutexGroups_(std::make_unique<MutexGroups>()),
      particles_(std::make_unique<ParticleServices>(scene, [this] { return time_; })),
      panels_(std::make_unique<PanelHost>()), fileIo_(std::make_unique<FileIoService>()) {
    const std::uint32_t product = productInfoWord();
    panels_->setHostVersion(static_cast<int>((product >> 20) & 0xF),
                            static_cast<int>((product >> 16) & 0xF));
    frame_ = scene.currentFrame;
    time_ = scene.timeOfFrame(frame_);
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec) privateTemp_ = std::make_unique<PrivateTempFolder>(temp);
    registerBuiltinServices(*this);
    previous_ = currentHost.exchange(this, std::memory_order_acq_rel);
}

ServiceHost::~ServiceHost() {
    // Put the previous host back only if this one is still current; a host destroyed out of
    // order leaves the current one alone.
    ServiceHost* self = this;
    currentHost.compare_exchange_strong(self, previous_, std::memory_order_acq_rel);
}

ServiceHost* ServiceHost::current() {
    return currentHost.load(std::memory_order_acquire);
}

GlobalFunc* ServiceHost::globalFunc() {
    return &hostGlobal;
}

void ServiceHost::setFrame(int frame) {
    frame_ = frame;
    scene_->currentFrame = frame;
    time_ = scene_->timeOfFrame(frame);
}

void ServiceHost::setTime(double seconds) {
    time_ = seconds;
    double f = std::round(seconds * scene_->framesPerSecond);
    frame_ = std::isfinite(f) && std::fabs(f) < 2.0e9 ? static_cast<int>(f) : 0;
    scene_->currentFrame = frame_;
}

void ServiceHost::setSceneFile(const std::string& path) {
    sceneFile_ = path;
    sceneName_ = path.empty() ? "Untitled" : std::filesystem::path(path).filename().string();
}

void ServiceHost::withhold(const std::string& name) {
    std::lock_guard lock(mutex_);
    withheld_.insert(name);
}

void ServiceHost::restore(const std::string& name) {
    std::lock_guard lock(mutex_);
    withheld_.erase(name);
}

bool ServiceHost::offers(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return providers_.count(name) && !withheld_.count(name) && !modeWithholds(mode_, name);
}

void ServiceHost::setService(const std::string& name, void* table) {
    if (!table) {
        std::lock_guard lock(mutex_);
        providers_.erase(name);
        return;
    }
    setProvider(name, [table](ServiceHost&) { return table; });
}

void ServiceHost::setProvider(const std::string& name, Provider provider) {
    std::lock_guard lock(mutex_);
    if (provider)
        providers_[name] = std::move(provider);
    else
        providers_.erase(name);
}

void* ServiceHost::request(const char* name, int mode) {
    std::lock_guard lock(mutex_);
    if (!name) {
        errors_.push_back("null service name");
        requests_.push_back({"", mode, false});
        return nullptr;
    }
    std::string_view key(name);
    ServiceRequest& req = requests_.emplace_back(ServiceRequest{std::string(key), mode, false});

    if (mode != GFUSE_TRANSIENT && mode != GFUSE_ACQUIRE && mode != GFUSE_RELEASE) {
        errors_.push_back("unknown use mode " + std::to_string(mode) + " for \"" + req.name + "\"");
        return nullptr;
    }
    if (mode == GFUSE_RELEASE) {
        auto it = acquired_.find(key);
        if (it == acquired_.end()) {
            errors_.push_back("release of \"" + req.name + "\" which is not acquired");
            return nullptr;
        }
        if (--it->second == 0) acquired_.erase(it);
        return nullptr;
    }

    auto provider = providers_.find(key);
    if (provider == providers_.end() || withheld_.count(key) || modeWithholds(mode_, key))
        return nullptr;
    void* table = provider->second(*this);
    // Word services are answered by value and may legitimately be 0 (the Layout "System ID").
    req.served = table != nullptr || isWordService(key);
    if (req.served && mode == GFUSE_ACQUIRE) ++acquired_[req.name];
    return table;
}

std::vector<ServiceRequest> ServiceHost::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ServiceHost::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

int ServiceHost::acquireCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = acquired_.find(name);
    return it == acquired_.end() ? 0 : it->second;
}

std::map<std::string, int> ServiceHost::acquired() const {
    std::lock_guard lock(mutex_);
    return {acquired_.begin(), acquired_.end()};
}

std::vector<std::string> ServiceHost::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

void ServiceHost::setDirectory(const std::string& kind, const std::string& path) {
    std::lock_guard lock(mutex_);
    if (kind == "Temp") privateTemp_.reset();
    if (path.empty())
        directories_.erase(kind);
    else
        directories_[kind] = path;
}

void ServiceHost::usePrivateTemp(const std::filesystem::path& base) {
    std::lock_guard lock(mutex_);
    directories_.erase("Temp");
    privateTemp_ = std::make_unique<PrivateTempFolder>(base);
}

const char* ServiceHost::directory(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    if (kind == "Temp" && privateTemp_) return privateTemp_->path().c_str();
    auto it = directories_.find(kind);
    return it == directories_.end() ? nullptr : it->second.c_str();
}

} // namespace refhost
