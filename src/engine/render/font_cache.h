#pragma once
// Private to the engine: the DejaVu Sans faces, opened once per pixel size and style and
// shared by world text meshes and UI texts. Main thread only.
#include <SDL_ttf.h>

namespace engine::detail {

// The face for `pixels` and the style; a styled face whose file is missing is the plain face
// with the library's own weight and slant. Null (logged once per process) when the font
// library does not start or no face opens.
TTF_Font* CachedFont(int pixels, bool bold, bool italic);

}  // namespace engine::detail
