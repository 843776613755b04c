// A fluent builder so tests and examples make scenes in a few lines:
//
//   SceneBuilder b;
//   auto cube = b.object("Cube").mesh(unitCube()).position({1, 0, 0});
//   auto n = b.null("Null").parent(cube).pivot({0, 1, 0}).key(Channel::PositionX, 1.0, 5.0);
//   Scene s = b.build();
//
// Item handles stay valid until build(); build() hands the scene over and leaves the builder
// empty.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "refhost/scene/mesh_factory.h"
#include "refhost/scene/scene.h"

namespace refhost {

class SceneBuilder;

// A handle on one item under construction. Copyable; converts to the item's ID.
class ItemBuilder {
public:
    ItemBuilder(SceneBuilder& builder, ItemId id) : builder_(&builder), id_(id) {}

    ItemId id() const { return id_; }
    operator ItemId() const { return id_; }
    // The item itself, for anything the fluent calls do not cover.
    Item& item() const;

    // Objects: shows layer `layer` of the mesh (a copy is shared by the item).
    ItemBuilder& mesh(ObjectMesh mesh, int layer = 1);
    ItemBuilder& mesh(std::shared_ptr<ObjectMesh> mesh, int layer = 1);
    // Ignored (answers false through ok()) when the parent is unknown or would make a cycle.
    ItemBuilder& parent(ItemId parent);
    ItemBuilder& pivot(Vec3 pivot);
    // Constant channel values.
    ItemBuilder& position(Vec3 p);
    ItemBuilder& rotation(Vec3 hpb); // radians
    ItemBuilder& scale(Vec3 s);
    // Adds a key (TCB by default) to a channel; the first key replaces the channel's default
    // constant.
    ItemBuilder& key(Channel channel, double time, double value);
    ItemBuilder& key(Channel channel, const Key& key);
    ItemBuilder& behaviors(Channel channel, Behavior pre, Behavior post);
    // Lights.
    ItemBuilder& color(Vec3 rgb);
    ItemBuilder& intensity(double value);
    ItemBuilder& plugin(std::string className, std::string server, std::string savedData = {});
    ItemBuilder& particles(const ParticleEmitterSettings& settings);

    // False once some call was refused (e.g. a parent cycle).
    bool ok() const { return ok_; }

private:
    SceneBuilder* builder_;
    ItemId id_;
    bool ok_ = true;
};

class SceneBuilder {
public:
    SceneBuilder() = default;

    ItemBuilder object(std::string name);
    ItemBuilder object(std::string name, ObjectMesh mesh);
    ItemBuilder null(std::string name);
    ItemBuilder light(std::string name, LightType type = LightType::Distant);
    ItemBuilder camera(std::string name);

    SceneBuilder& framesPerSecond(double fps);
    SceneBuilder& frameRange(int first, int last, int step = 1);
    SceneBuilder& currentFrame(int frame);
    SceneBuilder& plugin(std::string className, std::string server, std::string savedData = {});

    // The scene being built, for settings the builder does not cover.
    Scene& scene() { return scene_; }
    Scene build();

private:
    friend class ItemBuilder;
    Scene scene_;
    std::set<std::pair<ItemId, int>> keyed_; // channels that already got an explicit key
};

} // namespace refhost
