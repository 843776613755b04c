#include "refhost/scene/scene_builder.h"

namespace refhost {

Item& ItemBuilder::item() const {
    return *builder_->scene_.item(id_);
}

ItemBuilder& ItemBuilder::mesh(ObjectMesh m, int layer) {
    return mesh(std::make_shared<ObjectMesh>(std::move(m)), layer);
}

ItemBuilder& ItemBuilder::mesh(std::shared_ptr<ObjectMesh> m, int layer) {
    item().object.mesh = std::move(m);
    item().object.layer = layer;
    return *this;
}

ItemBuilder& ItemBuilder::parent(ItemId parent) {
    if (!builder_->scene_.setParent(id_, parent)) ok_ = false;
    return *this;
}

ItemBuilder& ItemBuilder::pivot(Vec3 p) {
    item().pivot = p;
    return *this;
}

ItemBuilder& ItemBuilder::position(Vec3 p) {
    ItemMotion& m = item().motion;
    m.setConstant(Channel::PositionX, p.x);
    m.setConstant(Channel::PositionY, p.y);
    m.setConstant(Channel::PositionZ, p.z);
    return *this;
}

ItemBuilder& ItemBuilder::rotation(Vec3 hpb) {
    ItemMotion& m = item().motion;
    m.setConstant(Channel::Heading, hpb.x);
    m.setConstant(Channel::Pitch, hpb.y);
    m.setConstant(Channel::Bank, hpb.z);
    return *this;
}

ItemBuilder& ItemBuilder::scale(Vec3 s) {
    ItemMotion& m = item().motion;
    m.setConstant(Channel::ScaleX, s.x);
    m.setConstant(Channel::ScaleY, s.y);
    m.setConstant(Channel::ScaleZ, s.z);
    return *this;
}

ItemBuilder& ItemBuilder::key(Channel channel, double time, double value) {
    return key(channel, Key::tcb(time, value));
}

ItemBuilder& ItemBuilder::key(Channel channel, const Key& k) {
    Envelope& env = item().motion.channel(channel);
    if (builder_->keyed_.insert({id_, static_cast<int>(channel)}).second) env.clear();
    env.setKey(k);
    return *this;
}

ItemBuilder& ItemBuilder::behaviors(Channel channel, Behavior pre, Behavior post) {
    item().motion.channel(channel).setBehaviors(pre, post);
    return *this;
}

ItemBuilder& ItemBuilder::color(Vec3 rgb) {
    item().light.color = rgb;
    return *this;
}

ItemBuilder& ItemBuilder::intensity(double value) {
    item().light.intensity = Envelope(value);
    return *this;
}

ItemBuilder& ItemBuilder::plugin(std::string className, std::string server, std::string savedData) {
    PluginEntry e;
    e.className = std::move(className);
    e.serverName = std::move(server);
    e.savedData = std::move(savedData);
    item().plugins.push_back(std::move(e));
    return *this;
}

ItemBuilder& ItemBuilder::particles(const ParticleEmitterSettings& settings) {
    item().particles = settings;
    return *this;
}

ItemBuilder SceneBuilder::object(std::string name) {
    return ItemBuilder(*this, scene_.addObject(std::move(name)).id);
}

ItemBuilder SceneBuilder::object(std::string name, ObjectMesh mesh) {
    ItemBuilder b = object(std::move(name));
    b.mesh(std::move(mesh));
    return b;
}

ItemBuilder SceneBuilder::null(std::string name) {
    return ItemBuilder(*this, scene_.addNull(std::move(name)).id);
}

ItemBuilder SceneBuilder::light(std::string name, LightType type) {
    return ItemBuilder(*this, scene_.addLight(std::move(name), type).id);
}

ItemBuilder SceneBuilder::camera(std::string name) {
    return ItemBuilder(*this, scene_.addCamera(std::move(name)).id);
}

SceneBuilder& SceneBuilder::framesPerSecond(double fps) {
    scene_.framesPerSecond = fps;
    return *this;
}

SceneBuilder& SceneBuilder::frameRange(int first, int last, int step) {
    scene_.firstFrame = first;
    scene_.lastFrame = last;
    scene_.frameStep = step;
    return *this;
}

SceneBuilder& SceneBuilder::currentFrame(int frame) {
    scene_.currentFrame = frame;
    return *this;
}

SceneBuilder& SceneBuilder::plugin(std::string className, std::string server,
                                   std::string savedData) {
    PluginEntry e;
    e.className = std::move(className);
    e.serverName = std::move(server);
    e.savedData = std::move(savedData);
    scene_.plugins.push_back(std::move(e));
    return *this;
}

Scene SceneBuilder::build() {
    keyed_.clear();
    Scene out = std::move(scene_);
    scene_ = Scene();
    return out;
}

} // namespace refhost
