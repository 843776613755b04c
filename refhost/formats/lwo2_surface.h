// Surfaces, envelopes and texture blocks of LWO2 object files: the SURF chunk's channels read into
// and written from a Surface, ENVL data decoded into an Envelope, and the plug-in shader function
// inside a shader block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refhost/formats/byte_cursor.h"
#include "refhost/formats/byte_sink.h"
#include "refhost/motion/envelope.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/surface.h"

namespace refhost::lwo2 {

// Reads a SURF chunk's content (name, source, sub-chunks) into a surface that starts from
// Surface::withDefaults. Envelope indices are kept; envelopes are attached later by
// attachEnvelopes. Throws FormatError on malformed sub-chunks.
Surface readSurface(ByteCursor& in);
// Writes the content of a SURF chunk (without its ID and size) for `surface`.
void writeSurface(ByteSink& out, const Surface& surface);

// Decodes ENVL sub-chunk bytes (after the index) into an envelope; `in` names the place in
// errors. Spans: TCB, HERM, BEZI, BEZ2, LINE, STEP.
Envelope decodeEnvelope(ByteCursor in);
// Gives every surface channel with an envelope index its decoded envelope; a colour's three
// components use the envelopes at index, index + 1 and index + 2 when those exist. Indices with
// no ENVL chunk are kept and evaluate as the constant.
void attachEnvelopes(ObjectMesh& mesh, const std::string& file);

// Surface channel name ("BaseColor", ...) for a texture channel code ("COLR", ...); the code's
// four characters when it has none.
std::string textureChannelName(std::uint32_t code);
std::uint32_t textureChannelCode(const std::string& name);

// Decodes the header of a BLOK's raw content into the block's type, ordinal, channel and enabled
// state; `block.data` must already hold the content.
void decodeBlockHeader(TextureBlock& block, ByteCursor in);

// The plug-in shader function of a shader block (SHDR): the server name and the bytes the
// shader's binary save state wrote. False when the block has no FUNC sub-chunk.
bool shaderFunction(const TextureBlock& block, std::string& server,
                    std::vector<std::uint8_t>& data);
// Gives a shader block new saved state: its FUNC sub-chunk keeps the server name and takes
// `data`; the header and every other sub-chunk stay as they were. Throws FormatError when the
// block has no FUNC sub-chunk or cannot be read, std::length_error when the data does not fit a
// sub-chunk (65535 bytes with the name); the block is unchanged then.
void replaceShaderFunction(TextureBlock& block, const std::vector<std::uint8_t>& data);
// A shader block for `server` with `data` as its saved state, enabled, on the colour channel.
TextureBlock makeShaderBlock(const std::string& server, const std::vector<std::uint8_t>& data,
                             const std::string& ordinal = "\x80");

} // namespace refhost::lwo2
