#include "refhost/formats/lws_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <numbers>
#include <set>

#include "refhost/formats/file_input.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_reader.h"
#include "refhost/formats/lws_clip_map.h"
#include "refhost/formats/lws_lines.h"
#include "refhost/formats/lws_statements.h"
#include "refhost/formats/number_text.h"
#include "refhost/formats/object_items.h"

namespace refhost {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

class LwsReader {
public:
    LwsReader(std::string_view text, const std::string& file, const ObjectLoader& loader)
        : in_(text, file), loader_(loader) {}

    Scene read() {
        readHeader();
        while (!in_.atEnd()) {
            auto t = in_.tokens();
            if (t.empty()) {
                in_.next();
            } else if (t[0].front() == '{') {
                in_.skipBlock();
            } else {
                try {
                    statement(t);
                } catch (const std::bad_alloc&) {
                    in_.fail("out of memory reading the " + std::string(t[0]) + " statement");
                }
            }
        }
        resolveParents();
        resolveExclusions();
        return std::move(scene_);
    }

private:
    struct PendingParent {
        ItemId child;
        std::uint32_t fileParent;
        std::size_t line;
    };

    void readHeader() {
        if (in_.atEnd() || in_.tokens().empty() || in_.tokens()[0] != "LWSC")
            in_.fail("not a scene file (no LWSC header)");
        in_.next();
        if (in_.atEnd() || in_.tokens().empty()) in_.fail("scene version missing");
        version_ = static_cast<int>(in_.integer(in_.tokens()[0], 0, 1000));
        if (version_ < 3 || version_ > 5)
            in_.fail("scene version " + std::to_string(version_) + " is not read (3 to 5 are)");
        in_.next();
    }

    // --- Values --------------------------------------------------------------------------

    double num(const std::vector<std::string_view>& t, std::size_t i) {
        return in_.number(LwsLines::arg(in_, t, i, "value"));
    }
    int integer(const std::vector<std::string_view>& t, std::size_t i, long long min = -2147483647,
                long long max = 2147483647) {
        return static_cast<int>(in_.integer(LwsLines::arg(in_, t, i, "value"), min, max));
    }
    // A number that animates something: within the magnitude later steps can hold.
    double animatedNumber(const std::vector<std::string_view>& t, std::size_t i) {
        const double v = num(t, i);
        if (std::fabs(v) > lws::kMaxAnimatedValue)
            in_.fail("value " + std::string(t[i]) + " is beyond the limit of " +
                     formatSignificant(lws::kMaxAnimatedValue, 6) + " for animated values");
        return v;
    }
    Vec3 vec(const std::vector<std::string_view>& t, std::size_t i) {
        return {num(t, i), num(t, i + 1), num(t, i + 2)};
    }

    // The current line is `{ Envelope`; reads it and moves past its `}`.
    Envelope envelope() {
        std::size_t opened = in_.lineNumber();
        auto head = in_.tokens();
        if (head.size() < 2 || head[0] != "{" || head[1] != "Envelope")
            in_.fail("expected '{ Envelope'");
        in_.next();
        if (in_.atEnd()) in_.failAt(opened, "envelope has no key count");
        auto t = in_.tokens();
        long long count = in_.integer(LwsLines::arg(in_, t, 0, "key count"), 0, 1000000);
        in_.next();
        Envelope env;
        long long keys = 0;
        for (;;) {
            if (in_.atEnd()) in_.failAt(opened, "envelope opened here has no closing '}'");
            t = in_.tokens();
            if (t.empty()) {
                in_.next();
                continue;
            }
            if (t[0] == "}") break;
            if (t[0].front() == '{') { // a block of a later version: not modelled
                in_.skipBlock();
                continue;
            }
            if (t[0] == "Key") {
                if (++keys > count)
                    in_.fail("envelope holds more keys than the " + std::to_string(count) +
                             " it announces");
                Key k;
                k.value = animatedNumber(t, 1);
                k.time = num(t, 2);
                if (!spanTypeFromCode(integer(t, 3), k.shape))
                    in_.fail("unknown span type " + std::string(t[3]));
                for (std::size_t p = 0; p < 6; ++p)
                    k.params[p] = t.size() > 4 + p ? num(t, 4 + p) : 0.0;
                env.setKey(k);
            } else if (t[0] == "Behaviors") {
                Behavior pre, post;
                if (!behaviorFromCode(integer(t, 1), pre) || !behaviorFromCode(integer(t, 2), post))
                    in_.fail("unknown envelope behaviour");
                env.setBehaviors(pre, post);
            }
            in_.next();
        }
        if (keys < count)
            in_.failAt(opened, "envelope announces " + std::to_string(count) + " keys but holds " +
                                   std::to_string(keys));
        in_.next();
        return env;
    }

    // A value that may be animated: a number, or `(envelope)` followed by an envelope block.
    Envelope animated(const std::vector<std::string_view>& t, std::size_t i) {
        if (LwsLines::arg(in_, t, i, "value") == "(envelope)") {
            in_.next();
            if (in_.atEnd()) in_.fail("envelope missing");
            return envelope();
        }
        Envelope e(animatedNumber(t, i));
        in_.next();
        return e;
    }
    double animatedValue(const std::vector<std::string_view>& t, std::size_t i) {
        return animated(t, i).evaluate(0.0);
    }
    // A value (or the first value of an envelope) that must be above 0.
    double positiveValue(const std::vector<std::string_view>& t, std::size_t i, const char* what) {
        const std::size_t line = in_.lineNumber();
        const double v = animatedValue(t, i);
        if (!(v > 0.0)) in_.failAt(line, std::string(what) + " must be above 0");
        return v;
    }

    // --- Items ---------------------------------------------------------------------------

    Item& add(ItemType type, std::string name, std::uint32_t fileId) {
        Item* it = nullptr;
        switch (type) {
        case ItemType::Object:
            it = &scene_.addObject(std::move(name));
            break;
        case ItemType::Light:
            it = &scene_.addLight(std::move(name));
            break;
        case ItemType::Camera:
            it = &scene_.addCamera(std::move(name));
            break;
        }
        if (fileId == 0) fileId = it->id;
        ItemType fileType;
        if (!itemIdType(fileId, fileType) || fileType != type)
            in_.fail("item ID " + hex(fileId) + " does not name an item of this kind");
        if (!ids_.emplace(fileId, it->id).second)
            in_.fail("item ID " + hex(fileId) + " used twice");
        current_ = it;
        return *it;
    }

    static std::string hex(std::uint32_t id) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08X", id);
        return buf;
    }

    std::uint32_t fileId(const std::vector<std::string_view>& t, std::size_t i) {
        return in_.hexId(LwsLines::arg(in_, t, i, "item ID"));
    }

    void loadObject(const std::vector<std::string_view>& t, bool withLayer) {
        int layer = withLayer ? integer(t, 1, 1, 65536) : 1;
        std::size_t pathAt = withLayer ? 2 : 1;
        std::uint32_t id = 0;
        if (version_ >= 4 && withLayer) id = fileId(t, pathAt++);
        std::string path = in_.rest(pathAt);
        if (path.empty()) in_.fail("object path missing");
        std::shared_ptr<ObjectMesh> mesh = meshFor(path);
        const MeshLayer* l = mesh->layer(layer);
        if (!l) in_.fail("object file '" + path + "' has no layer " + std::to_string(layer));
        Item& it = add(ItemType::Object, objectItemName(*mesh, layer, path), id);
        it.object.mesh = std::move(mesh);
        it.object.layer = layer;
        it.object.filePath = path;
        in_.next();
    }

    std::shared_ptr<ObjectMesh> meshFor(const std::string& path) {
        auto cached = meshes_.find(path);
        if (cached != meshes_.end()) return cached->second;
        std::shared_ptr<ObjectMesh> mesh;
        try {
            mesh = loader_ ? loader_(path) : nullptr;
        } catch (const FormatError& e) {
            in_.fail("cannot load object '" + path + "': " + e.what());
        } catch (const std::exception& e) {
            in_.fail("cannot load object '" + path + "': " + e.what());
        }
        if (!mesh) in_.fail("cannot load object '" + path + "': no such object");
        meshes_[path] = mesh;
        return mesh;
    }

    Item* currentOf(ItemType type) {
        return current_ && current_->type == type ? current_ : nullptr;
    }
    // Camera settings may follow the camera's own statements (older files write some of them
    // with the scene's render settings): they go to the last camera read.
    Item* camera() {
        if (Item* c = currentOf(ItemType::Camera)) return c;
        const auto& cams = scene_.items(ItemType::Camera);
        return cams.empty() ? nullptr : cams.back().get();
    }

    void plugin(const std::vector<std::string_view>& t) {
        std::size_t opened = in_.lineNumber();
        PluginEntry p;
        p.className = std::string(LwsLines::arg(in_, t, 1, "class"));
        integer(t, 2, 0, 1000000);
        p.serverName = in_.rest(3);
        if (p.serverName.empty()) in_.fail("plug-in server name missing");
        bool first = true;
        for (in_.next();; in_.next()) {
            if (in_.atEnd()) in_.failAt(opened, "Plugin block opened here has no EndPlugin");
            auto d = in_.tokens();
            if (d.size() == 1 && d[0] == "EndPlugin") break;
            if (first && d.size() == 2 && d[0] == "PluginEnabled") {
                p.enabled = in_.integer(d[1], 0, 1) != 0;
            } else {
                if (p.savedData.empty()) p.dataLine = in_.lineNumber();
                p.savedData.append(in_.line());
                p.savedData.push_back('\n');
            }
            first = false;
        }
        in_.next();
        if (lws::isItemPluginClass(p.className)) {
            if (!current_) in_.failAt(opened, p.className + " plug-in outside any item");
            current_->plugins.push_back(std::move(p));
        } else {
            scene_.plugins.push_back(std::move(p));
        }
    }

    // --- Statements ----------------------------------------------------------------------

    // Reads one statement starting at the current line and moves past it.
    void statement(const std::vector<std::string_view>& t) {
        std::string_view k = t[0];
        if (clipMaps_.statement(in_, t, currentOf(ItemType::Object))) return;
        if (itemStatement(k, t) || lightStatement(k, t) || cameraStatement(k, t) ||
            sceneStatement(k, t))
            return;
        if (k == "Plugin") return plugin(t);
        in_.next(); // unknown: skipped (a `{ … }` block after it is skipped on its own)
    }

    bool itemStatement(std::string_view k, const std::vector<std::string_view>& t) {
        if (k == "LoadObjectLayer") {
            loadObject(t, true);
        } else if (k == "LoadObject") {
            loadObject(t, false);
        } else if (k == "AddNullObject") {
            std::uint32_t id = version_ >= 4 ? fileId(t, 1) : 0;
            add(ItemType::Object, in_.rest(version_ >= 4 ? 2 : 1), id);
            in_.next();
        } else if (k == "AddLight") {
            add(ItemType::Light, "Light", version_ >= 4 && t.size() > 1 ? fileId(t, 1) : 0);
            in_.next();
        } else if (k == "AddCamera") {
            add(ItemType::Camera, "Camera", version_ >= 4 && t.size() > 1 ? fileId(t, 1) : 0);
            in_.next();
        } else if (k == "LightName" || k == "CameraName") {
            if (current_) current_->name = in_.rest(1);
            in_.next();
        } else if (k == "ShowObject" || k == "ShowLight" || k == "ShowCamera") {
            int level = integer(t, 1);
            if (current_) {
                current_->visible = level != 0;
                if (k == "ShowObject" && level != 0) current_->displayLevel = level;
                current_->displayColour = in_.rest(2);
            }
            in_.next();
        } else if (k == "Channel") {
            int c = integer(t, 1, 0, 1000);
            in_.next();
            if (in_.atEnd() || in_.tokens().empty() || in_.tokens()[0] != "{")
                in_.fail("Channel " + std::to_string(c) + " has no envelope block");
            if (current_ && c < kChannelCount)
                current_->motion.channel(static_cast<Channel>(c)) = envelope();
            else
                in_.skipBlock();
        } else if (k == "PivotPosition") {
            Vec3 p = vec(t, 1);
            if (current_) current_->pivot = p;
            in_.next();
        } else if (k == "ParticleEmitter") {
            // ParticleEmitter rate lifetime vx vy vz varx vary varz seed gx gy gz size max
            if (!current_) in_.fail("ParticleEmitter outside any item");
            ParticleEmitterSettings p;
            p.birthRate = num(t, 1);
            p.lifetime = num(t, 2);
            p.initialVelocity = vec(t, 3);
            p.velocityVariation = vec(t, 6);
            p.seed = static_cast<std::uint32_t>(
                in_.integer(LwsLines::arg(in_, t, 9, "value"), 0, 4294967295LL));
            p.gravity = vec(t, 10);
            p.size = num(t, 13);
            p.maxParticles = integer(t, 14, 0);
            current_->particles = p;
            in_.next();
        } else if (k == "ParentItem") {
            std::uint32_t parent = fileId(t, 1);
            if (!current_) in_.fail("ParentItem outside any item");
            parents_.push_back({current_->id, parent, in_.lineNumber()});
            in_.next();
        } else if (k == "ObjectDissolve") {
            Envelope e = animated(t, 1);
            if (Item* o = currentOf(ItemType::Object)) o->object.dissolve = std::move(e);
        } else if (k == "SubPatchLevel") {
            int display = integer(t, 1, 0, 1000), render = integer(t, 2, 0, 1000);
            if (Item* o = currentOf(ItemType::Object)) {
                o->object.subdivisionDisplayLevel = display;
                o->object.subdivisionRenderLevel = render;
            }
            in_.next();
        } else if (k == "UnseenByRays" || k == "UnseenByCamera") {
            bool on = integer(t, 1) != 0;
            if (Item* o = currentOf(ItemType::Object))
                (k == "UnseenByRays" ? o->object.unseenByRays : o->object.unseenByCamera) = on;
            in_.next();
        } else if (k == "ExcludeLight") {
            // The light's file ID; the pseudo-lights 21000000 (radiosity) and 22000000
            // (caustics) exclude the indirect light. Resolved once every light is read.
            std::uint32_t light = fileId(t, 1);
            Item* o = currentOf(ItemType::Object);
            if (!o) in_.fail("ExcludeLight outside any object");
            if (light == 0x21000000u) o->object.excludeRadiosity = true;
            else if (light == 0x22000000u) o->object.excludeCaustics = true;
            else exclusions_.push_back({o->id, light, in_.lineNumber()});
            in_.next();
        } else if (k == "ShadowOptions") {
            int bits = integer(t, 1);
            if (Item* o = currentOf(ItemType::Object)) {
                o->object.selfShadow = bits & 1;
                o->object.castShadow = bits & 2;
                o->object.receiveShadow = bits & 4;
            }
            in_.next();
        } else {
            return false;
        }
        return true;
    }

    bool lightStatement(std::string_view k, const std::vector<std::string_view>& t) {
        if (k.substr(0, 5) != "Light" && k != "ConeAngle" && k != "EdgeAngle" &&
            k != "ShadowType" && k != "ShadowColor" && k != "AreaLightQuality" &&
            k != "LinearLightQuality" && k != "FalloffType" && k != "AffectDiffuse" &&
            k != "AffectSpecular" && k != "AffectOpenGL")
            return false;
        if (k == "LightType" && integer(t, 1) > 4)
            in_.fail("unknown light type " + std::string(t[1]) +
                     " (0 distant, 1 point, 2 spot, 3 linear, 4 area)");
        Item* it = currentOf(ItemType::Light);
        LightProperties scratch;
        LightProperties& l = it ? it->light : scratch; // outside a light: read, then dropped
        if (k == "LightColor") {
            l.color = vec(t, 1);
        } else if (k == "LightIntensity") {
            l.intensity = animated(t, 1);
            return true;
        } else if (k == "LightType") {
            l.type = static_cast<LightType>(integer(t, 1, 0, 4));
        } else if (k == "LightFalloffType" || k == "FalloffType") {
            l.falloff = static_cast<LightFalloff>(integer(t, 1, 0, 3));
        } else if (k == "LightRange") {
            l.range = positiveValue(t, 1, "light range");
            return true;
        } else if (k == "ConeAngle" || k == "LightConeAngle") {
            l.coneAngle = animatedValue(t, 1) * kDegrees;
            return true;
        } else if (k == "EdgeAngle" || k == "LightEdgeAngle") {
            l.edgeAngle = animatedValue(t, 1) * kDegrees;
            return true;
        } else if (k == "ShadowType") {
            l.shadowType = static_cast<ShadowType>(integer(t, 1, 0, 2));
        } else if (k == "ShadowColor") {
            l.shadowColor = vec(t, 1);
        } else if (k == "AreaLightQuality" || k == "LinearLightQuality" || k == "LightQuality") {
            l.quality = integer(t, 1, 1, 5);
        } else if (k == "AffectDiffuse") {
            l.affectDiffuse = integer(t, 1) != 0;
        } else if (k == "AffectSpecular") {
            l.affectSpecular = integer(t, 1) != 0;
        } else if (k == "AffectOpenGL") {
            l.affectOpenGL = integer(t, 1) != 0;
        } else if (k == "LightEnabled") {
            if (it) it->active = integer(t, 1) != 0;
        } else {
            return false; // LightMotion, LightName, ... are item statements or unknown
        }
        in_.next();
        return true;
    }

    bool cameraStatement(std::string_view k, const std::vector<std::string_view>& t) {
        if (k != "ZoomFactor" && k != "FrameSize" && k != "PixelAspect" &&
            k != "AntiAliasingLevel" && k != "AASamples" && k != "DepthOfField" &&
            k != "FocalDistance" && k != "LensFStop" && k != "MotionBlur" && k != "BlurLength")
            return false;
        Item* it = camera();
        CameraProperties scratch;
        CameraProperties& c = it ? it->camera : scratch;
        if (k == "ZoomFactor") {
            c.zoomFactor = positiveValue(t, 1, "zoom factor");
            return true;
        } else if (k == "FocalDistance") {
            c.focalDistance = positiveValue(t, 1, "focal distance");
            return true;
        } else if (k == "LensFStop") {
            const std::size_t line = in_.lineNumber();
            c.fStop = positiveValue(t, 1, "f-stop");
            if (c.fStop < lws::kMinFStop)
                in_.failAt(line, "f-stop must be at least " + formatSignificant(lws::kMinFStop, 6));
            return true;
        } else if (k == "FrameSize") {
            c.frameWidth = integer(t, 1, 1, lws::kMaxFrameSide);
            c.frameHeight = integer(t, 2, 1, lws::kMaxFrameSide);
            if (static_cast<long long>(c.frameWidth) * c.frameHeight > lws::kMaxFramePixels)
                in_.fail("frame size " + std::to_string(c.frameWidth) + " x " +
                         std::to_string(c.frameHeight) + " is above the limit of " +
                         std::to_string(lws::kMaxFramePixels) + " pixels");
        } else if (k == "MotionBlur") {
            c.motionBlur = integer(t, 1) != 0;
        } else if (k == "BlurLength") {
            c.blurLength = num(t, 1);
            if (c.blurLength < 0.0 || c.blurLength > 1.0)
                in_.fail("blur length must be from 0 to 1 (a fraction of a frame)");
        } else if (k == "PixelAspect") {
            c.pixelAspect = num(t, 1);
            if (!(c.pixelAspect > 0.0)) in_.fail("pixel aspect must be positive");
        } else if (k == "AntiAliasingLevel") {
            c.antialiasing = lws::passesOfLevel(integer(t, 1, -1, 4));
        } else if (k == "AASamples") {
            c.samplesPerPixel = integer(t, 1, 1, lws::kMaxSamplesPerPixel);
        } else if (k == "DepthOfField") {
            c.depthOfField = integer(t, 1) != 0;
        }
        in_.next();
        return true;
    }

    bool sceneStatement(std::string_view k, const std::vector<std::string_view>& t) {
        Scene& s = scene_;
        if (k == "FirstFrame")
            s.firstFrame = integer(t, 1);
        else if (k == "LastFrame")
            s.lastFrame = integer(t, 1);
        else if (k == "FrameStep")
            s.frameStep = integer(t, 1, 1, 1000000);
        else if (k == "CurrentFrame")
            s.currentFrame = integer(t, 1);
        else if (k == "FramesPerSecond") {
            s.framesPerSecond = num(t, 1);
            if (!(s.framesPerSecond > 0.0)) in_.fail("frames per second must be positive");
        } else if (k == "CurrentCamera") {
            int n = integer(t, 1, 0, 2147483647);
            const auto& cams = s.items(ItemType::Camera);
            if (static_cast<std::size_t>(n) < cams.size()) s.currentCamera = cams[n]->id;
        } else if (k == "AmbientColor")
            s.ambient.color = vec(t, 1);
        else if (k == "AmbientIntensity") {
            s.ambient.intensity = animatedValue(t, 1);
            return true;
        } else if (k == "SolidBackdrop")
            s.backdrop.gradient = integer(t, 1) == 0;
        else if (k == "BackdropColor")
            s.backdrop.color = vec(t, 1);
        else if (k == "ZenithColor")
            s.backdrop.zenith = vec(t, 1);
        else if (k == "SkyColor")
            s.backdrop.sky = vec(t, 1);
        else if (k == "GroundColor")
            s.backdrop.ground = vec(t, 1);
        else if (k == "NadirColor")
            s.backdrop.nadir = vec(t, 1);
        else if (k == "SkySqueezeAmount")
            s.backdrop.skySqueeze = num(t, 1);
        else if (k == "GroundSqueezeAmount")
            s.backdrop.groundSqueeze = num(t, 1);
        else if (k == "FogType")
            s.fog.type = static_cast<FogType>(integer(t, 1, 0, 4));
        else if (k == "FogMinDistance" || k == "FogMaxDistance" || k == "FogMinAmount" ||
                 k == "FogMaxAmount") {
            const std::size_t line = in_.lineNumber();
            double v = animatedValue(t, 1);
            // Fog rises from its minimum distance to its maximum: the other way round it is no
            // fog the renderer can draw.
            if (k == "FogMinDistance") fogMinSeen_ = true;
            if (k == "FogMaxDistance") fogMaxSeen_ = true;
            const double minDistance = k == "FogMinDistance" ? v : s.fog.minDistance;
            const double maxDistance = k == "FogMaxDistance" ? v : s.fog.maxDistance;
            if ((k == "FogMinDistance" || k == "FogMaxDistance") && fogMinSeen_ && fogMaxSeen_ &&
                minDistance > maxDistance)
                in_.failAt(line, "fog minimum distance " + formatSignificant(minDistance, 6) +
                                     " is above its maximum distance " +
                                     formatSignificant(maxDistance, 6));
            (k == "FogMinDistance"   ? s.fog.minDistance
             : k == "FogMaxDistance" ? s.fog.maxDistance
             : k == "FogMinAmount"   ? s.fog.minAmount
                                     : s.fog.maxAmount) = v;
            return true;
        } else if (k == "FogColor")
            s.fog.color = vec(t, 1);
        else if (k == "BackdropFog")
            s.fog.backdropFog = integer(t, 1) != 0;
        else if (k == "RenderMode")
            s.render.mode = static_cast<RenderMode>(integer(t, 1, 0, 2));
        else if (k == "RayTraceEffects")
            lws::setRayTraceEffects(s.render, integer(t, 1, 0, lws::kRayTraceEffectBits));
        else if (k == "RayRecursionLimit")
            s.render.recursionLimit = integer(t, 1, 1, lws::kMaxRecursionDepth);
        else if (k == "EnableRadiosity")
            s.render.radiosity = integer(t, 1) != 0;
        else if (k == "RadiosityIntensity")
            s.render.radiosityIntensity = num(t, 1);
        else if (k == "EnableCaustics")
            s.render.caustics = integer(t, 1) != 0;
        else if (k == "CausticIntensity")
            s.render.causticsIntensity = num(t, 1);
        else
            return false;
        in_.next();
        return true;
    }

    // --- Hierarchy and references ----------------------------------------------------------

    void resolveExclusions() {
        for (const PendingExclusion& e : exclusions_) {
            auto it = ids_.find(e.fileLight);
            ItemType type;
            if (it == ids_.end() || !itemIdType(it->second, type) || type != ItemType::Light)
                in_.failAt(e.line, "ExcludeLight " + hex(e.fileLight) + " names no light");
            scene_.item(e.object)->object.excludedLights.push_back(it->second);
        }
    }

    void resolveParents() {
        // Explicit parents, then the layers' own hierarchy, each in one batch linear in the number
        // of items: a deep chain of ParentItem lines must not cost one walk up per line.
        std::vector<ParentLink> links;
        std::vector<const PendingParent*> linked; // the statement of each link
        const PendingParent* unknown = nullptr;
        for (const PendingParent& p : parents_) {
            auto it = ids_.find(p.fileParent);
            if (it == ids_.end()) {
                if (!unknown) unknown = &p;
                continue;
            }
            links.push_back({p.child, it->second});
            linked.push_back(&p);
            explicitParent_.insert(p.child);
        }
        // The first fault in file order, as a reader going line by line would meet it.
        const std::vector<std::size_t> cycles = scene_.setParents(links);
        const PendingParent* cycle = cycles.empty() ? nullptr : linked[cycles.front()];
        if (unknown && (!cycle || unknown->line < cycle->line))
            in_.failAt(unknown->line,
                       "parent " + hex(unknown->fileParent) + " names no item of this scene");
        if (cycle)
            in_.failAt(cycle->line,
                       "parent " + hex(cycle->fileParent) + " would make a parent cycle");

        // Layers of one object file keep their hierarchy when the scene does not say otherwise; a
        // layer parent that would close a cycle is left out.
        std::map<std::pair<const ObjectMesh*, int>, ItemId> layerItems; // the first item showing it
        for (const auto& obj : scene_.items(ItemType::Object))
            if (obj->object.mesh)
                layerItems.try_emplace({obj->object.mesh.get(), obj->object.layer}, obj->id);
        std::vector<ParentLink> layerLinks;
        for (const auto& obj : scene_.items(ItemType::Object)) {
            if (explicitParent_.count(obj->id) || !obj->object.mesh) continue;
            const MeshLayer* l = obj->object.mesh->layer(obj->object.layer);
            if (!l || l->parent < 0) continue;
            auto parent = layerItems.find({obj->object.mesh.get(), l->parent});
            if (parent != layerItems.end()) layerLinks.push_back({obj->id, parent->second});
        }
        scene_.setParents(layerLinks);
    }

    LwsLines in_;
    const ObjectLoader& loader_;
    Scene scene_;
    int version_ = 0;
    Item* current_ = nullptr;
    lws::ClipMapReader clipMaps_;
    std::map<std::uint32_t, ItemId> ids_; // file ID -> ID in the built scene
    std::map<std::string, std::shared_ptr<ObjectMesh>> meshes_;
    std::vector<PendingParent> parents_;
    struct PendingExclusion {
        ItemId object;
        std::uint32_t fileLight;
        std::size_t line;
    };
    std::vector<PendingExclusion> exclusions_;
    std::set<ItemId> explicitParent_;
    bool fogMinSeen_ = false, fogMaxSeen_ = false;
};

} // namespace

std::filesystem::path ContentDirectoryLoader::resolve(const std::string& scenePath) const {
    return content_.resolve(scenePath, "object file");
}

std::shared_ptr<ObjectMesh> ContentDirectoryLoader::operator()(const std::string& scenePath) const {
    return std::make_shared<ObjectMesh>(loadLwo2(resolve(scenePath)));
}

Scene readLws(std::string_view text, const std::string& file, const ObjectLoader& loader) {
    return LwsReader(text, file, loader).read();
}

Scene loadLws(const std::filesystem::path& path) {
    return loadLws(path, ContentDirectory::forScene(path));
}

Scene loadLws(const std::filesystem::path& path, const ContentDirectory& content) {
    const std::string text = readInputFile(path, kMaxSceneFileBytes, "scene file");
    ContentDirectoryLoader loader(content);
    return readLws(text, path.string(), std::ref(loader));
}

} // namespace refhost
