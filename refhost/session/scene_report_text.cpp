#include "refhost/session/scene_report_text.h"

#include <locale>
#include <numbers>
#include <sstream>

#include "refhost/formats/number_text.h"

namespace refhost {
namespace {

// Shortest readable spelling: up to 6 significant digits ("1", "0.25", "-2.37487"), the same
// under any locale.
std::string number(double value) {
    return formatSignificant(value == 0.0 ? 0.0 : value, 6);
}

std::string vec(const Vec3& v) {
    return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
}

std::string triple(const Triple& t, double factor, const char* unit) {
    return number(t[0] * factor) + unit + ", " + number(t[1] * factor) + unit + ", " +
           number(t[2] * factor) + unit;
}

std::string quoted(const std::string& text) {
    return text.empty() ? "(none)" : "\"" + text + "\"";
}

void writeInstancer(std::ostream& out, const SceneReport& report, const InstancerSettings& s,
                    const std::string& indent) {
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    out << indent << "Emitter Type: " << choiceLabel(kEmitterTypeLabels, s.emitterType) << "\n";
    out << indent << "Preview Type: " << choiceLabel(kPreviewTypeLabels, s.previewType) << "\n";
    out << indent << "Random Seed: " << s.seed << "\n";
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        const InstancerEntry& e = s.entries[i];
        const std::string in = indent + "  ";
        out << indent << "Entry " << i + 1 << " of " << s.entries.size() << ":\n";
        out << in << "Object to Clone: " << report.nameOf(e.object) << "\n";
        out << in << "Density: " << number(e.density * 100.0) << " %\n";
        out << in << "Density Map: " << quoted(e.densityMap) << "\n";
        out << in << "Apply Transform: " << choiceLabel(kApplyTransformLabels, e.applyTransform)
            << "\n";
        out << in << "Rotation: " << choiceLabel(kRotationLabels, e.rotationType) << "\n";
        out << in << "Minimum Rotation: " << triple(e.rotationMin, kDegrees, " deg") << "\n";
        out << in << "Maximum Rotation: " << triple(e.rotationMax, kDegrees, " deg") << "\n";
        out << in << "Rotation Step: " << triple(e.rotationStep, kDegrees, " deg") << "\n";
        out << in << "Target Item: " << report.nameOf(e.target) << "\n";
        out << in << "Orientation: " << choiceLabel(kOrientationLabels, e.orientation) << "\n";
        out << in << "Scaling: " << choiceLabel(kScalingLabels, e.scaleType) << "\n";
        out << in << "Minimum Scale: " << triple(e.scaleMin, 100.0, " %") << "\n";
        out << in << "Maximum Scale: " << triple(e.scaleMax, 100.0, " %") << "\n";
        out << in << "Weight Map: " << quoted(e.scaleMap) << "\n";
    }
}

void writePlugin(std::ostream& out, const SceneReport& report, const PluginReport& p,
                 const std::string& indent) {
    out << indent << p.className << " \"" << p.serverName << "\" ("
        << (p.enabled ? "enabled" : "disabled") << ")\n";
    if (p.attached) out << indent << "  Description: " << p.description << "\n";
    if (p.instancer) writeInstancer(out, report, *p.instancer, indent + "  ");
}

void writeItem(std::ostream& out, const SceneReport& report, const ItemReport& item) {
    out << item.type << " " << formatItemId(item.id) << " \"" << item.name << "\"\n";
    out << "  Parent: "
        << (item.parent == kNullItem ? std::string("(none)")
                                     : formatItemId(item.parent) + " \"" + item.parentName + "\"")
        << "\n";
    if (item.hasMesh)
        out << "  Mesh: " << item.points << " points, " << item.polygons << " polygons\n";
    out << "  Motion keys:";
    for (std::size_t c = 0; c < kChannelNames.size(); ++c)
        out << (c ? ", " : " ") << kChannelNames[c] << " " << item.motion.keys[c];
    out << "\n";
    for (const PositionSample& s : item.motion.positions)
        out << "  Position at " << s.label << " frame " << s.frame << " (" << number(s.time)
            << " s): " << vec(s.position) << "\n";
    if (!item.plugins.empty()) {
        out << "  Plug-ins:\n";
        for (const PluginReport& p : item.plugins)
            writePlugin(out, report, p, "    ");
    }
}

} // namespace

std::string formatSceneReportText(const SceneReport& report) {
    std::ostringstream out;
    out.imbue(std::locale::classic()); // integers without a locale's digit grouping
    out << "Scene " << report.file << "\n";
    out << "  Frames " << report.firstFrame << " to " << report.lastFrame << " step "
        << report.frameStep << ", current frame " << report.currentFrame << ", "
        << number(report.framesPerSecond) << " frames per second\n";
    out << "  Items: " << report.items.size() << "\n";
    for (const ItemReport& item : report.items) {
        out << "\n";
        writeItem(out, report, item);
    }
    out << "\nScene plug-ins:";
    if (report.scenePlugins.empty()) out << " (none)";
    out << "\n";
    for (const PluginReport& p : report.scenePlugins)
        writePlugin(out, report, p, "  ");
    return out.str();
}

} // namespace refhost
