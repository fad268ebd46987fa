#pragma once
#include <string>

#include "platform/render/Texture.h"

namespace pb {

// Writes 8-bit RGBA (row 0 at the top) as a PNG file; false and one log line on failure.
bool WritePngFile(const std::string& path, const Texture2D& image);
// A PNG file as a texture; null and one log line when it is missing or not a PNG.
TexturePtr ReadPngFile(const std::string& path);

}  // namespace pb
