#include "refhost/session/scene_report_text.h"

#include <locale>
#include <sstream>

#include "refhost/session/panel_settings.h"
#include "refhost/session/setting_text.h"

namespace refhost {
namespace {

std::string vec(const Vec3& v) {
    return "(" + settingNumber(v.x) + ", " + settingNumber(v.y) + ", " + settingNumber(v.z) + ")";
}

std::string quoted(const std::string& text) {
    return text.empty() ? "(none)" : "\"" + text + "\"";
}

void writeInstancer(std::ostream& out, const SceneReport& report, const InstancerSettings& s,
                    const std::string& indent) {
    // Labels and values as the settings panel shows them, so each line can be handed to
    // `varnix edit --set "Label=Value"` as it reads.
    for (const PanelSetting& p : instancerPanelSettings(s))
        out << indent << p.label << ": " << p.text() << "\n";
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        out << indent << "Entry " << i + 1 << " of " << s.entries.size() << ":\n";
        for (const PanelSetting& p : entryPanelSettings(report, s.entries[i]))
            out << indent << "  " << p.label << ": " << p.text() << "\n";
    }
}

void writePlugin(std::ostream& out, const SceneReport& report, const PluginReport& p,
                 const std::string& indent) {
    out << indent << p.className << " \"" << p.serverName << "\" ("
        << (p.enabled ? "enabled" : "disabled") << ")\n";
    if (p.attached) out << indent << "  Description: " << p.description << "\n";
    if (p.instancer) writeInstancer(out, report, *p.instancer, indent + "  ");
    if (!p.substitutes.empty()) {
        out << indent << "  Not used as stored (the values above are those in use):\n";
        for (const SettingSubstitute& s : p.substitutes)
            out << indent << "    " << s.describe() << "\n";
    }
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
        out << "  Position at " << s.label << " frame " << s.frame << " (" << settingNumber(s.time)
            << " s): " << vec(s.position) << "\n";
    if (!item.plugins.empty()) {
        out << "  Plug-ins:\n";
        for (const PluginReport& p : item.plugins)
            writePlugin(out, report, p, "    ");
    }
    if (!item.tints.empty()) {
        out << "  Tint shaders:\n";
        for (const TintGradientRecord& t : item.tints) {
            out << "    Surface " << quoted(t.surface) << " ("
                << (t.enabled ? "enabled" : "disabled") << "): ";
            if (!t.readable) {
                out << "the saved gradient is damaged\n";
                continue;
            }
            out << t.keys.size() << (t.keys.size() == 1 ? " key\n" : " keys\n");
            for (const TintKeyRecord& k : t.keys)
                out << "      at " << settingNumber(k.position) << ": colour " << settingNumber(k.colour[0])
                    << ", " << settingNumber(k.colour[1]) << ", " << settingNumber(k.colour[2]) << "\n";
        }
    }
}

} // namespace

std::string formatSceneReportText(const SceneReport& report) {
    std::ostringstream out;
    out.imbue(std::locale::classic()); // integers without a locale's digit grouping
    out << "Scene " << report.file << "\n";
    out << "  Frames " << report.firstFrame << " to " << report.lastFrame << " step "
        << report.frameStep << ", current frame " << report.currentFrame << ", "
        << settingNumber(report.framesPerSecond) << " frames per second\n";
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
