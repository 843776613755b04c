#include "refhost/formats/lws_writer.h"

#include <charconv>
#include <cstdio>
#include <numbers>

#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lws_clip_map.h"
#include "refhost/formats/lws_statements.h"

namespace refhost {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The shortest text that reads back as the same double.
std::string num(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string vec(Vec3 v) {
    return num(v.x) + " " + num(v.y) + " " + num(v.z);
}

std::string hex(ItemId id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", id);
    return buf;
}

// Names and paths sit on one line with the statement: a line break would cut the file.
const std::string& oneLine(const std::string& s, const char* what) {
    if (s.find_first_of("\r\n") != std::string::npos)
        throw FormatError("", "", std::string(what) + " '" + s + "' holds a line break");
    return s;
}

// The viewport colour of a Show… line: the one the scene was read with, else `fallback`.
std::string displayColour(const Item& it, const char* fallback) {
    return it.displayColour.empty() ? fallback : oneLine(it.displayColour, "viewport colour");
}

class LwsWriter {
public:
    explicit LwsWriter(const Scene& scene) : s_(scene) {}

    std::string write() {
        line("LWSC");
        line("5");
        line("");
        line("FirstFrame " + std::to_string(s_.firstFrame));
        line("LastFrame " + std::to_string(s_.lastFrame));
        line("FrameStep " + std::to_string(s_.frameStep));
        line("CurrentFrame " + std::to_string(s_.currentFrame));
        line("FramesPerSecond " + num(s_.framesPerSecond));
        line("");
        for (const auto& it : s_.items(ItemType::Object))
            object(*it);
        line("AmbientColor " + vec(s_.ambient.color));
        line("AmbientIntensity " + num(s_.ambient.intensity));
        line("");
        for (const auto& it : s_.items(ItemType::Light))
            light(*it);
        for (const auto& it : s_.items(ItemType::Camera))
            camera(*it);
        settings();
        for (const PluginEntry& p : s_.plugins)
            plugin(p, pluginIndex(s_.plugins, p));
        return std::move(out_);
    }

private:
    void line(const std::string& l) {
        out_ += l;
        out_ += '\n';
    }

    void envelope(const Envelope& e) {
        line("{ Envelope");
        line("  " + std::to_string(e.keys().size()));
        for (const Key& k : e.keys()) {
            std::string l = "  Key " + num(k.value) + " " + num(k.time) + " " +
                            std::to_string(static_cast<int>(k.shape));
            for (double p : k.params)
                l += " " + num(p);
            line(l);
        }
        line("  Behaviors " + std::to_string(static_cast<int>(e.preBehavior())) + " " +
             std::to_string(static_cast<int>(e.postBehavior())));
        line("}");
    }

    // A value that may be animated: a plain number for a single key at time 0 with the default
    // behaviours, else an envelope.
    void animated(const std::string& keyword, const Envelope& e) {
        const auto& k = e.keys();
        if (k.size() == 1 && k[0].time == 0.0 && e.preBehavior() == Behavior::Constant &&
            e.postBehavior() == Behavior::Constant) {
            line(keyword + " " + num(k[0].value));
            return;
        }
        line(keyword + " (envelope)");
        envelope(e);
    }

    void motion(const Item& it, const char* keyword) {
        line(keyword);
        line("NumChannels " + std::to_string(kChannelCount));
        for (int c = 0; c < kChannelCount; ++c) {
            line("Channel " + std::to_string(c));
            envelope(it.motion.channel(static_cast<Channel>(c)));
        }
    }

    void common(const Item& it) {
        if (it.pivot != Vec3{}) line("PivotPosition " + vec(it.pivot));
        if (it.parent != kNullItem) line("ParentItem " + hex(it.parent));
        if (const std::optional<ParticleEmitterSettings>& p = it.particles)
            line("ParticleEmitter " + num(p->birthRate) + " " + num(p->lifetime) + " " +
                 vec(p->initialVelocity) + " " + vec(p->velocityVariation) + " " +
                 std::to_string(p->seed) + " " + vec(p->gravity) + " " + num(p->size) + " " +
                 std::to_string(p->maxParticles));
        for (const PluginEntry& p : it.plugins)
            plugin(p, pluginIndex(it.plugins, p));
    }

    static int pluginIndex(const std::vector<PluginEntry>& list, const PluginEntry& p) {
        int n = 0;
        for (const PluginEntry& q : list) {
            if (q.className == p.className) ++n;
            if (&q == &p) break;
        }
        return n;
    }

    void plugin(const PluginEntry& p, int index) {
        if (p.className.empty() || p.className.find_first_of(" \t\r\n") != std::string::npos ||
            p.serverName.empty())
            throw FormatError("", "",
                              "plug-in class '" + p.className + "' or server '" + p.serverName +
                                  "' cannot be written");
        line("Plugin " + p.className + " " + std::to_string(index) + " " +
             oneLine(p.serverName, "plug-in server"));
        if (!p.enabled) line("PluginEnabled 0");
        std::size_t start = 0;
        const std::string& d = p.savedData;
        while (start < d.size()) {
            std::size_t end = d.find('\n', start);
            if (end == std::string::npos) end = d.size();
            std::string l = d.substr(start, end - start);
            if (l.find_first_not_of(" \t") != std::string::npos &&
                l.substr(l.find_first_not_of(" \t")) == "EndPlugin")
                throw FormatError("", "",
                                  "plug-in " + p.serverName + " data holds an EndPlugin line");
            line(l);
            start = end + 1;
        }
        line("EndPlugin");
    }

    void object(const Item& it) {
        const ObjectProperties& o = it.object;
        if (o.mesh) {
            if (o.filePath.empty())
                throw FormatError("", "", "object " + it.name + " has a mesh but no file path");
            line("LoadObjectLayer " + std::to_string(o.layer) + " " + hex(it.id) + " " +
                 oneLine(o.filePath, "object path"));
        } else {
            line("AddNullObject " + hex(it.id) + " " + oneLine(it.name, "item name"));
        }
        line("ShowObject " + std::to_string(it.visible ? it.displayLevel : 0) + " " +
             displayColour(it, "-1 0.376471 0.878431 0.941176"));
        motion(it, "ObjectMotion");
        animated("ObjectDissolve", o.dissolve);
        line("SubPatchLevel " + std::to_string(o.subdivisionDisplayLevel) + " " +
             std::to_string(o.subdivisionRenderLevel));
        line("ShadowOptions " + std::to_string((o.selfShadow ? 1 : 0) | (o.castShadow ? 2 : 0) |
                                               (o.receiveShadow ? 4 : 0)));
        if (o.unseenByRays) line("UnseenByRays 1");
        if (o.unseenByCamera) line("UnseenByCamera 1");
        for (ItemId light : o.excludedLights)
            line("ExcludeLight " + hex(light));
        if (o.excludeRadiosity) line("ExcludeLight 21000000");
        if (o.excludeCaustics) line("ExcludeLight 22000000");
        for (const std::string& l : lws::clipMapLines(o))
            line(l);
        common(it);
        line("");
    }

    void light(const Item& it) {
        const LightProperties& l = it.light;
        line("AddLight " + hex(it.id));
        line("LightName " + oneLine(it.name, "item name"));
        line(std::string("ShowLight ") + (it.visible ? "1 " : "0 ") +
             displayColour(it, "-1 0.941176 0.376471 0.941176"));
        motion(it, "LightMotion");
        line("LightColor " + vec(l.color));
        animated("LightIntensity", l.intensity);
        line("LightType " + std::to_string(static_cast<int>(l.type)));
        line("LightFalloffType " + std::to_string(static_cast<int>(l.falloff)));
        line("LightRange " + num(l.range));
        line("LightConeAngle " + num(l.coneAngle / kDegrees));
        line("LightEdgeAngle " + num(l.edgeAngle / kDegrees));
        line("ShadowType " + std::to_string(static_cast<int>(l.shadowType)));
        line("ShadowColor " + vec(l.shadowColor));
        line(
            std::string(l.type == LightType::Linear ? "LinearLightQuality " : "AreaLightQuality ") +
            std::to_string(l.quality));
        line(std::string("AffectDiffuse ") + (l.affectDiffuse ? "1" : "0"));
        line(std::string("AffectSpecular ") + (l.affectSpecular ? "1" : "0"));
        line(std::string("AffectOpenGL ") + (l.affectOpenGL ? "1" : "0"));
        if (!it.active) line("LightEnabled 0");
        common(it);
        line("");
    }

    void camera(const Item& it) {
        const CameraProperties& c = it.camera;
        line("AddCamera " + hex(it.id));
        line("CameraName " + oneLine(it.name, "item name"));
        line(std::string("ShowCamera ") + (it.visible ? "1 " : "0 ") +
             displayColour(it, "-1 0.125490 0.878431 0.125490"));
        motion(it, "CameraMotion");
        line("ZoomFactor " + num(c.zoomFactor));
        line("FrameSize " + std::to_string(c.frameWidth) + " " + std::to_string(c.frameHeight));
        line("PixelAspect " + num(c.pixelAspect));
        line("AntiAliasingLevel " + std::to_string(lws::levelOfPasses(c.antialiasing)));
        line("AASamples " + std::to_string(c.samplesPerPixel));
        line(std::string("DepthOfField ") + (c.depthOfField ? "1" : "0"));
        line("FocalDistance " + num(c.focalDistance));
        line("LensFStop " + num(c.fStop));
        line(std::string("MotionBlur ") + (c.motionBlur ? "1" : "0"));
        line("BlurLength " + num(c.blurLength));
        common(it);
        line("");
    }

    void settings() {
        const Backdrop& b = s_.backdrop;
        line(std::string("SolidBackdrop ") + (b.gradient ? "0" : "1"));
        line("BackdropColor " + vec(b.color));
        line("ZenithColor " + vec(b.zenith));
        line("SkyColor " + vec(b.sky));
        line("GroundColor " + vec(b.ground));
        line("NadirColor " + vec(b.nadir));
        line("SkySqueezeAmount " + num(b.skySqueeze));
        line("GroundSqueezeAmount " + num(b.groundSqueeze));
        const Fog& f = s_.fog;
        line("FogType " + std::to_string(static_cast<int>(f.type)));
        line("FogMinDistance " + num(f.minDistance));
        line("FogMaxDistance " + num(f.maxDistance));
        line("FogMinAmount " + num(f.minAmount));
        line("FogMaxAmount " + num(f.maxAmount));
        line("FogColor " + vec(f.color));
        line(std::string("BackdropFog ") + (f.backdropFog ? "1" : "0"));
        line("");
        const RenderOptions& r = s_.render;
        line("RenderMode " + std::to_string(static_cast<int>(r.mode)));
        line("RayTraceEffects " + std::to_string(lws::rayTraceEffects(r)));
        line("RayRecursionLimit " + std::to_string(r.recursionLimit));
        line(std::string("EnableRadiosity ") + (r.radiosity ? "1" : "0"));
        line("RadiosityIntensity " + num(r.radiosityIntensity));
        line(std::string("EnableCaustics ") + (r.caustics ? "1" : "0"));
        line("CausticIntensity " + num(r.causticsIntensity));
        const auto& cams = s_.items(ItemType::Camera);
        for (std::size_t i = 0; i < cams.size(); ++i)
            if (cams[i]->id == s_.currentCamera) line("CurrentCamera " + std::to_string(i));
        line("");
    }

    const Scene& s_;
    std::string out_;
};

} // namespace

std::string writeLws(const Scene& scene) {
    return LwsWriter(scene).write();
}

void saveLws(const Scene& scene, const std::filesystem::path& path) {
    writeFileReplacing(path, writeLws(scene));
}

} // namespace refhost
