#include "refhost/formats/lwo2_writer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "refhost/formats/byte_sink.h"
#include "refhost/formats/file_output.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/scene/four_cc.h"

namespace refhost {

namespace {

class Lwo2Writer {
public:
    explicit Lwo2Writer(const ObjectMesh& mesh) : mesh_(mesh) {}

    std::vector<std::uint8_t> write() {
        collectTags();
        out_.begin(fourCC("FORM"), false);
        out_.id4(fourCC("LWO2"));
        out_.begin(fourCC("TAGS"), false);
        for (const std::string& t : tags_)
            out_.s0(t);
        out_.end();
        for (const MeshLayer& l : mesh_.layers)
            writeLayer(l);
        for (const ObjectEnvelope& e : mesh_.envelopes) {
            out_.begin(fourCC("ENVL"), false);
            out_.vx(e.index);
            out_.bytes(e.data);
            out_.end();
        }
        for (const ImageClip& c : mesh_.clips) {
            out_.begin(fourCC("CLIP"), false);
            out_.u4(c.index);
            if (!c.data.empty()) {
                out_.bytes(c.data);
            } else {
                out_.begin(fourCC("STIL"), true);
                out_.s0(c.stillImage);
                out_.end();
            }
            out_.end();
        }
        for (const Surface& s : mesh_.surfaces) {
            out_.begin(fourCC("SURF"), false);
            lwo2::writeSurface(out_, s);
            out_.end();
        }
        out_.end();
        return out_.take();
    }

private:
    std::uint16_t tagIndex(const std::string& t) {
        auto it = tagIndex_.find(t);
        if (it != tagIndex_.end()) return it->second;
        if (tags_.size() > std::numeric_limits<std::uint16_t>::max())
            throw FormatError("", "", "more than 65536 polygon tags");
        tags_.push_back(t);
        return tagIndex_[t] = static_cast<std::uint16_t>(tags_.size() - 1);
    }

    // Surfaces first, in their order, then any other name a polygon uses.
    void collectTags() {
        for (const Surface& s : mesh_.surfaces)
            tagIndex(s.name);
        for (const MeshLayer& l : mesh_.layers)
            for (const MeshPolygon& p : l.polygons) {
                if (!p.surface.empty()) tagIndex(p.surface);
                if (!p.part.empty()) tagIndex(p.part);
            }
    }

    void writeLayer(const MeshLayer& l) {
        if (l.number < 1 || l.number > 65536)
            throw FormatError("", "",
                              "layer number " + std::to_string(l.number) + " cannot be written");
        out_.begin(fourCC("LAYR"), false);
        out_.u2(static_cast<std::uint16_t>(l.number - 1));
        out_.u2(l.flags);
        out_.f4(l.pivot.x);
        out_.f4(l.pivot.y);
        out_.f4(l.pivot.z);
        out_.s0(l.name);
        if (l.parent >= 1 && l.parent <= 65535) out_.u2(static_cast<std::uint16_t>(l.parent - 1));
        out_.end();

        out_.begin(fourCC("PNTS"), false);
        for (const MeshPoint& p : l.points) {
            out_.f4(p.x);
            out_.f4(p.y);
            out_.f4(p.z);
        }
        out_.end();
        writeBox(l);
        // Every map gets its VMAP, even one without per-point values, so maps keep their order.
        for (const VertexMap& m : l.vertexMaps) {
            out_.begin(fourCC("VMAP"), false);
            writeMapHeader(m);
            for (const auto& [point, values] : m.pointValues) {
                out_.vx(point);
                writeValues(m, values);
            }
            out_.end();
        }
        // One POLS per run of polygons of one type; tags and discontinuous values refer to the
        // run they follow.
        for (std::size_t begin = 0; begin < l.polygons.size();) {
            std::size_t end = begin;
            while (end < l.polygons.size() && l.polygons[end].type == l.polygons[begin].type)
                ++end;
            writeRun(l, begin, end);
            begin = end;
        }
    }

    void writeBox(const MeshLayer& l) {
        MeshPoint lo{}, hi{};
        if (!l.points.empty()) lo = hi = l.points.front();
        for (const MeshPoint& p : l.points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        out_.begin(fourCC("BBOX"), false);
        for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
            out_.f4(v);
        out_.end();
    }

    void writeMapHeader(const VertexMap& m) {
        out_.id4(m.type);
        out_.u2(static_cast<std::uint16_t>(m.dimension));
        out_.s0(m.name);
    }

    void writeValues(const VertexMap& m, const std::vector<float>& values) {
        for (int i = 0; i < m.dimension; ++i)
            out_.f4(static_cast<std::size_t>(i) < values.size() ? values[i] : 0.0f);
    }

    void writeRun(const MeshLayer& l, std::size_t begin, std::size_t end) {
        out_.begin(fourCC("POLS"), false);
        out_.id4(l.polygons[begin].type);
        for (std::size_t i = begin; i < end; ++i) {
            const MeshPolygon& p = l.polygons[i];
            if (p.vertices.size() > 0x3FF)
                throw FormatError("", "",
                                  "polygon " + std::to_string(i) + " has " +
                                      std::to_string(p.vertices.size()) +
                                      " vertices; the format allows 1023");
            out_.u2(static_cast<std::uint16_t>(((p.flags & 0x3F) << 10) | p.vertices.size()));
            for (std::uint32_t v : p.vertices)
                out_.vx(v);
        }
        out_.end();
        writeTags(l, begin, end, fourCC("SURF"), [](const MeshPolygon& p) { return &p.surface; });
        writeTags(l, begin, end, fourCC("PART"), [](const MeshPolygon& p) { return &p.part; });
        bool groups = std::any_of(l.polygons.begin() + static_cast<std::ptrdiff_t>(begin),
                                  l.polygons.begin() + static_cast<std::ptrdiff_t>(end),
                                  [](const MeshPolygon& p) { return p.smoothingGroup != 0; });
        if (groups) {
            out_.begin(fourCC("PTAG"), false);
            out_.id4(fourCC("SMGP"));
            for (std::size_t i = begin; i < end; ++i) {
                out_.vx(static_cast<std::uint32_t>(i - begin));
                out_.u2(static_cast<std::uint16_t>(l.polygons[i].smoothingGroup));
            }
            out_.end();
        }
        for (const VertexMap& m : l.vertexMaps) {
            bool any = false;
            for (const auto& [key, values] : m.polygonValues)
                any = any || (key.second >= begin && key.second < end);
            if (!any) continue;
            out_.begin(fourCC("VMAD"), false);
            writeMapHeader(m);
            for (const auto& [key, values] : m.polygonValues) {
                if (key.second < begin || key.second >= end) continue;
                out_.vx(key.first);
                out_.vx(static_cast<std::uint32_t>(key.second - begin));
                writeValues(m, values);
            }
            out_.end();
        }
    }

    template <typename F>
    void writeTags(const MeshLayer& l, std::size_t begin, std::size_t end, std::uint32_t type,
                   F field) {
        bool any = false;
        for (std::size_t i = begin; i < end; ++i)
            any = any || !field(l.polygons[i])->empty();
        if (!any) return;
        out_.begin(fourCC("PTAG"), false);
        out_.id4(type);
        for (std::size_t i = begin; i < end; ++i) {
            const std::string& t = *field(l.polygons[i]);
            if (t.empty()) continue;
            out_.vx(static_cast<std::uint32_t>(i - begin));
            out_.u2(tagIndex(t));
        }
        out_.end();
    }

    const ObjectMesh& mesh_;
    ByteSink out_;
    std::vector<std::string> tags_;
    std::map<std::string, std::uint16_t> tagIndex_;
};

} // namespace

std::vector<std::uint8_t> writeLwo2(const ObjectMesh& mesh) {
    try {
        return Lwo2Writer(mesh).write();
    } catch (const std::length_error& e) {
        throw FormatError("", "", e.what());
    }
}

void saveLwo2(const ObjectMesh& mesh, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes = writeLwo2(mesh);
    writeFileReplacing(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace refhost
