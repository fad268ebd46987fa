#pragma once
#include <string>

#include "platform/render/Texture.h"

namespace pb {

// Writes 8-bit RGBA (row 0 at the top) as a PNG file; false and one log line on failure.
bool WritePngFile(const std::string& path, const Texture2D& image);
// Reads a PNG file as an 8-bit RGBA texture; nullptr when it is missing (silently) or cannot be
// decoded (one log line).
TexturePtr ReadPngFile(const std::string& path);

}  // namespace pb
