#include "refhost/loader/handler_server.h"

#include <utility>

#include "refhost/loader/loaded_module.h"
#include "refhost/loader/loader_error.h"

namespace refhost {

namespace {

const char* kindName(HandlerKind kind) {
    switch (kind) {
    case HandlerKind::CustomObject:
        return LWCUSTOMOBJ_HCLASS;
    case HandlerKind::Volumetric:
        return LWVOLUMETRIC_HCLASS;
    case HandlerKind::PixelFilter:
        return LWPIXELFILTER_HCLASS;
    case HandlerKind::Shader:
        return LWSHADER_HCLASS;
    }
    return "?";
}

} // namespace

std::optional<HandlerKind> handlerKindOf(std::string_view className) {
    if (className == LWCUSTOMOBJ_HCLASS) return HandlerKind::CustomObject;
    if (className == LWVOLUMETRIC_HCLASS) return HandlerKind::Volumetric;
    if (className == LWPIXELFILTER_HCLASS) return HandlerKind::PixelFilter;
    if (className == LWSHADER_HCLASS) return HandlerKind::Shader;
    return std::nullopt;
}

// ---- Instance -------------------------------------------------------------------------------

Instance::Instance(std::shared_ptr<const detail::ServerTables> tables, LWInstance instance)
    : tables_(std::move(tables)), instance_(instance) {}

Instance::Instance(Instance&& other) noexcept
    : tables_(std::move(other.tables_)), instance_(std::exchange(other.instance_, nullptr)) {}

Instance& Instance::operator=(Instance&& other) noexcept {
    if (this != &other) {
        reset();
        tables_ = std::move(other.tables_);
        instance_ = std::exchange(other.instance_, nullptr);
    }
    return *this;
}

Instance::~Instance() {
    reset();
}

void Instance::reset() {
    if (instance_ != nullptr && tables_ && tables_->inst.destroy != nullptr)
        tables_->inst.destroy(instance_);
    instance_ = nullptr;
    tables_.reset();
}

const detail::ServerTables& Instance::tables(const char* operation) const {
    if (instance_ == nullptr || !tables_)
        throw LoaderError(std::string(operation) + " called on an empty handler instance");
    return *tables_;
}

const detail::ServerTables& Instance::tablesOfKind(HandlerKind kind, const char* operation) const {
    const detail::ServerTables& t = tables(operation);
    if (t.kind != kind)
        throw LoaderError(std::string(operation) + " called on " + t.label() + ", which is no " +
                          kindName(kind));
    return t;
}

HandlerKind Instance::kind() const {
    return tables("kind").kind;
}

std::string Instance::serverLabel() const {
    return tables_ ? tables_->label() : std::string();
}

LWError Instance::copyFrom(const Instance& source) {
    const detail::ServerTables& t = tables("copy");
    const detail::ServerTables& s = source.tables("copy");
    if (s.className != t.className || s.name != t.name || s.module != t.module)
        throw LoaderError("copy from " + s.label() + " onto " + t.label() +
                          ": instances of different servers");
    return t.inst.copy != nullptr ? t.inst.copy(instance_, source.instance_) : nullptr;
}

LWError Instance::load(const LWLoadState* state) {
    const detail::ServerTables& t = tables("load");
    return t.inst.load != nullptr ? t.inst.load(instance_, state) : nullptr;
}

LWError Instance::save(const LWSaveState* state) {
    const detail::ServerTables& t = tables("save");
    return t.inst.save != nullptr ? t.inst.save(instance_, state) : nullptr;
}

const char* Instance::describe() const {
    const detail::ServerTables& t = tables("describe");
    return t.inst.descln != nullptr ? t.inst.descln(instance_) : nullptr;
}

const LWItemID* Instance::useItems() const {
    const detail::ServerTables& t = tables("useItems");
    return t.hasItemTable && t.item.useItems != nullptr ? t.item.useItems(instance_) : nullptr;
}

void Instance::changeID(const LWItemID* pairs) {
    const detail::ServerTables& t = tables("changeID");
    if (t.hasItemTable && t.item.changeID != nullptr && pairs != nullptr)
        t.item.changeID(instance_, pairs);
}

LWError Instance::init(int mode) {
    const detail::ServerTables& t = tables("init");
    return t.rend.init != nullptr ? t.rend.init(instance_, mode) : nullptr;
}

void Instance::cleanup() {
    const detail::ServerTables& t = tables("cleanup");
    if (t.rend.cleanup != nullptr) t.rend.cleanup(instance_);
}

LWError Instance::newTime(LWFrame frame, LWTime time) {
    const detail::ServerTables& t = tables("newTime");
    return t.rend.newTime != nullptr ? t.rend.newTime(instance_, frame, time) : nullptr;
}

unsigned int Instance::flags() const {
    const detail::ServerTables& t = tables("flags");
    return t.flags != nullptr ? t.flags(instance_) : 0u;
}

void Instance::evaluateCustomObject(const struct st_LWCustomObjAccess* access) {
    const detail::ServerTables& t = tablesOfKind(HandlerKind::CustomObject, "evaluate");
    if (t.customEvaluate != nullptr) t.customEvaluate(instance_, access);
}

double Instance::evaluateVolume(struct st_LWVolumeAccess* access) {
    const detail::ServerTables& t = tablesOfKind(HandlerKind::Volumetric, "evaluate");
    return t.volumeEvaluate != nullptr ? t.volumeEvaluate(instance_, access) : 0.0;
}

void Instance::evaluatePixel(const struct st_LWPixelAccess* access) {
    const detail::ServerTables& t = tablesOfKind(HandlerKind::PixelFilter, "evaluate");
    if (t.pixelEvaluate != nullptr) t.pixelEvaluate(instance_, access);
}

void Instance::evaluateShader(struct st_LWShaderAccess* access) {
    const detail::ServerTables& t = tablesOfKind(HandlerKind::Shader, "evaluate");
    if (t.shaderEvaluate != nullptr) t.shaderEvaluate(instance_, access);
}

// ---- HandlerServer --------------------------------------------------------------------------

HandlerServer::HandlerServer(std::shared_ptr<const detail::ServerTables> tables)
    : tables_(std::move(tables)) {}

HandlerKind HandlerServer::kind() const {
    return tables_->kind;
}
const std::string& HandlerServer::className() const {
    return tables_->className;
}
const std::string& HandlerServer::name() const {
    return tables_->name;
}
int HandlerServer::version() const {
    return tables_->version;
}
const LWInstanceFuncs& HandlerServer::instanceFuncs() const {
    return tables_->inst;
}
const LWItemFuncs* HandlerServer::itemFuncs() const {
    return tables_->hasItemTable ? &tables_->item : nullptr;
}
const LWRenderFuncs& HandlerServer::renderFuncs() const {
    return tables_->rend;
}

Instance HandlerServer::create(void* context) const {
    const detail::ServerTables& t = *tables_;
    LWError error = nullptr;
    LWInstance instance = t.inst.create(t.inst.priv, context, &error);
    // A refused create leaves nothing behind in the module (it gives back what it acquired), so
    // there is no instance to destroy.
    if (instance == nullptr) {
        throw LoaderError(t.module->path + ": " + t.label() + " could not create an instance: " +
                          (error != nullptr ? error : "no reason given"));
    }
    return Instance(tables_, instance);
}

} // namespace refhost
