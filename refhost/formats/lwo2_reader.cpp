#include "refhost/formats/lwo2_reader.h"

#include <new>
#include <vector>

#include "refhost/formats/byte_cursor.h"
#include "refhost/formats/file_input.h"
#include "refhost/formats/format_error.h"
#include "refhost/formats/lwo2_surface.h"
#include "refhost/formats/out_of_memory.h"
#include "refhost/scene/four_cc.h"

namespace refhost {

namespace {

class Lwo2Reader {
public:
    explicit Lwo2Reader(const std::string& file) : file_(file) {}

    ObjectMesh read(std::span<const std::uint8_t> data) {
        ByteCursor in(data, file_);
        if (data.size() < 12)
            in.fail("too short for an object file (" + std::to_string(data.size()) + " bytes)");
        if (in.id4() != fourCC("FORM")) in.failAt(0, "not an IFF file (no FORM)");
        std::uint32_t size = in.u4();
        if (size > in.remaining())
            in.failAt(4, "file truncated: FORM claims " + std::to_string(size) + " bytes, " +
                             std::to_string(in.remaining()) + " present");
        ByteCursor form = in.sub(size, "FORM", false);
        std::uint32_t type = form.id4();
        if (type != fourCC("LWO2"))
            form.failAt(8, "not an LWO2 object (form type " + fourCCText(type) + ")");
        while (!form.atEnd()) {
            std::size_t at = form.offset();
            std::uint32_t id = form.id4();
            std::uint32_t length = form.u4();
            ByteCursor chunk = form.sub(length, fourCCText(id), true);
            chunk_ = at;
            try {
                readChunk(id, chunk);
            } catch (const std::bad_alloc&) {
                // A chunk that knows what it asks for (PNTS) has said so; any other is named
                // with its size.
                chunk.failAt(at, "out of memory reading the chunk's " + std::to_string(length) +
                                     " bytes");
            }
        }
        checkLayerParents();
        for (const MeshLayer& l : mesh_.layers)
            for (const MeshPolygon& p : l.polygons)
                if (!p.surface.empty()) mesh_.ensureSurface(p.surface);
        lwo2::attachEnvelopes(mesh_, file_);
        return std::move(mesh_);
    }

private:
    void readChunk(std::uint32_t id, ByteCursor& in) {
        if (id == fourCC("TAGS")) {
            while (!in.atEnd())
                tags_.push_back(in.s0());
        } else if (id == fourCC("LAYR")) {
            readLayer(in);
        } else if (id == fourCC("PNTS")) {
            readPoints(in);
        } else if (id == fourCC("POLS")) {
            readPolygons(in);
        } else if (id == fourCC("PTAG")) {
            readPolygonTags(in);
        } else if (id == fourCC("VMAP") || id == fourCC("VMAD")) {
            readVertexMap(in, id == fourCC("VMAD"));
        } else if (id == fourCC("ENVL")) {
            ObjectEnvelope e;
            e.index = in.vx();
            std::size_t at = in.offset();
            e.data = in.bytes(in.remaining());
            // Decoding now reports a malformed envelope at its own place; the result is
            // attached to surfaces once they are all read.
            ByteCursor check(std::span<const std::uint8_t>(e.data), file_);
            try {
                lwo2::decodeEnvelope(check.sub(e.data.size(), "ENVL", false));
            } catch (const FormatError& err) {
                in.failAt(at,
                          "malformed envelope " + std::to_string(e.index) + ": " + err.message());
            }
            mesh_.envelopes.push_back(std::move(e));
        } else if (id == fourCC("CLIP")) {
            ImageClip clip;
            clip.index = in.u4();
            ByteCursor scan = in;
            clip.data = in.bytes(in.remaining());
            while (!scan.atEnd()) {
                std::uint32_t sid = scan.id4();
                ByteCursor sub = scan.sub(scan.u2(), fourCCText(sid), true);
                if (sid == fourCC("STIL")) clip.stillImage = sub.s0();
            }
            mesh_.clips.push_back(std::move(clip));
        } else if (id == fourCC("SURF")) {
            Surface s = lwo2::readSurface(in);
            if (Surface* existing = mesh_.surface(s.name))
                *existing = std::move(s);
            else
                mesh_.surfaces.push_back(std::move(s));
        }
        // BBOX is recomputed by the writer; every other chunk is skipped.
    }

    MeshLayer& layer() {
        if (current_ < 0) { // points before any LAYR: an implicit first layer
            mesh_.layers.emplace_back();
            layerOffsets_.push_back(chunk_);
            current_ = 0;
        }
        return mesh_.layers[static_cast<std::size_t>(current_)];
    }

    void readLayer(ByteCursor& in) {
        MeshLayer l;
        std::size_t at = in.offset();
        l.number = in.u2() + 1;
        l.flags = in.u2();
        l.pivot = {in.f4(), in.f4(), in.f4()};
        l.name = in.s0();
        if (in.remaining() >= 2) {
            std::uint16_t parent = in.u2();
            l.parent = parent == 0xFFFF ? -1 : parent + 1;
        }
        if (mesh_.layer(l.number))
            in.failAt(at, "layer " + std::to_string(l.number - 1) + " appears twice");
        mesh_.layers.push_back(std::move(l));
        layerOffsets_.push_back(chunk_);
        current_ = static_cast<int>(mesh_.layers.size()) - 1;
        pointBase_ = polygonBase_ = 0;
    }

    void readPoints(ByteCursor& in) {
        MeshLayer& l = layer();
        if (in.remaining() % 12 != 0) in.fail("point data is not a multiple of 12 bytes");
        pointBase_ = l.points.size();
        const std::size_t count = in.remaining() / 12;
        try {
            l.points.reserve(l.points.size() + count);
        } catch (const std::bad_alloc&) {
            in.fail(outOfMemoryMessage(std::to_string(count) + " points",
                                       (l.points.size() + count) * sizeof(MeshPoint)));
        }
        while (!in.atEnd())
            l.points.push_back({in.f4(), in.f4(), in.f4()});
    }

    std::uint32_t pointIndex(ByteCursor& in, const MeshLayer& l) {
        std::size_t at = in.offset();
        std::uint64_t v = std::uint64_t{in.vx()} + pointBase_;
        if (v >= l.points.size())
            in.failAt(at, "point index " + std::to_string(v - pointBase_) + " out of range (" +
                              std::to_string(l.points.size() - pointBase_) + " points)");
        return static_cast<std::uint32_t>(v);
    }

    std::uint32_t polygonIndex(ByteCursor& in, const MeshLayer& l) {
        std::size_t at = in.offset();
        std::uint64_t v = std::uint64_t{in.vx()} + polygonBase_;
        if (v >= l.polygons.size())
            in.failAt(at, "polygon index " + std::to_string(v - polygonBase_) + " out of range (" +
                              std::to_string(l.polygons.size() - polygonBase_) + " polygons)");
        return static_cast<std::uint32_t>(v);
    }

    void readPolygons(ByteCursor& in) {
        MeshLayer& l = layer();
        std::uint32_t type = in.id4();
        polygonBase_ = l.polygons.size();
        while (!in.atEnd()) {
            MeshPolygon p;
            p.type = type;
            std::uint16_t field = in.u2();
            p.flags = field >> 10;
            std::size_t count = field & 0x3FF;
            // Each index takes at least two bytes: a count beyond that is caught before reserving.
            if (count * 2 > in.remaining())
                in.fail("polygon claims " + std::to_string(count) +
                        " vertices, more than the data holds");
            p.vertices.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                p.vertices.push_back(pointIndex(in, l));
            l.polygons.push_back(std::move(p));
        }
    }

    void readPolygonTags(ByteCursor& in) {
        MeshLayer& l = layer();
        std::uint32_t type = in.id4();
        bool surf = type == fourCC("SURF"), part = type == fourCC("PART"),
             group = type == fourCC("SMGP");
        if (!surf && !part && !group) return; // other tag kinds are not modelled
        while (!in.atEnd()) {
            std::uint32_t poly = polygonIndex(in, l);
            std::size_t at = in.offset();
            std::uint16_t tag = in.u2();
            if (group) {
                l.polygons[poly].smoothingGroup = tag;
                continue;
            }
            if (tag >= tags_.size())
                in.failAt(at, "tag index " + std::to_string(tag) + " out of range (" +
                                  std::to_string(tags_.size()) + " tags)");
            (surf ? l.polygons[poly].surface : l.polygons[poly].part) = tags_[tag];
        }
    }

    void readVertexMap(ByteCursor& in, bool discontinuous) {
        MeshLayer& l = layer();
        std::uint32_t type = in.id4();
        int dimension = in.u2();
        std::size_t at = in.offset();
        std::string name = in.s0();
        if (const VertexMap* m = l.findVertexMap(type, name); m && m->dimension != dimension)
            in.failAt(at, "vertex map " + name + " has dimension " + std::to_string(dimension) +
                              " here and " + std::to_string(m->dimension) + " before");
        VertexMap& map = l.vertexMap(type, name, dimension);
        while (!in.atEnd()) {
            std::uint32_t point = pointIndex(in, l);
            std::uint32_t poly = discontinuous ? polygonIndex(in, l) : 0;
            if (static_cast<std::size_t>(dimension) * 4 > in.remaining())
                in.fail("vertex map entry needs " + std::to_string(dimension * 4) + " bytes");
            std::vector<float> v(static_cast<std::size_t>(dimension));
            for (float& f : v)
                f = in.f4();
            if (discontinuous)
                map.polygonValues[{point, poly}] = std::move(v);
            else
                map.pointValues[point] = std::move(v);
        }
    }

    void checkLayerParents() {
        for (std::size_t i = 0; i < mesh_.layers.size(); ++i) {
            MeshLayer& l = mesh_.layers[i];
            if (l.parent >= 0 && !mesh_.layer(l.parent)) l.parent = -1; // a missing parent: none
        }
        for (std::size_t i = 0; i < mesh_.layers.size(); ++i) {
            int p = mesh_.layers[i].parent;
            for (std::size_t steps = 0; p >= 0; ++steps) {
                if (p == mesh_.layers[i].number || steps > mesh_.layers.size())
                    throw FormatError(file_, "chunk LAYR, byte " + std::to_string(layerOffsets_[i]),
                                      "layer " + std::to_string(mesh_.layers[i].number - 1) +
                                          " is its own ancestor (parent cycle)");
                p = mesh_.layer(p)->parent;
            }
        }
    }

    std::string file_;
    ObjectMesh mesh_;
    std::vector<std::string> tags_;
    std::vector<std::size_t> layerOffsets_; // each layer's LAYR chunk, for messages
    int current_ = -1;
    std::size_t chunk_ = 0;       // offset of the chunk being read
    std::size_t pointBase_ = 0;   // first point of the layer's latest PNTS
    std::size_t polygonBase_ = 0; // first polygon of the layer's latest POLS
};

} // namespace

ObjectMesh readLwo2(std::span<const std::uint8_t> data, const std::string& file) {
    return Lwo2Reader(file).read(data);
}

ObjectMesh loadLwo2(const std::filesystem::path& path) {
    const std::string bytes = readInputFile(path, kMaxObjectFileBytes, "object file");
    return readLwo2(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    path.string());
}

} // namespace refhost
