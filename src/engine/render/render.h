#pragma once
// Public header of the render module: textures and render textures, sprites and the sprite
// art, materials and the built-in shaders, cameras and the screen, renderers with their
// sorting layers and visibility, and the render system with its backends.
#include "engine/render/camera.h"         // Camera, Screen, CameraClearFlags
#include "engine/render/line_renderer.h"  // LineRenderer, LineTextureMode
#include "engine/render/material.h"       // Material, Shader, MaterialPropertyBlock, Materials
#include "engine/render/particles.h"      // ParticleSystem, its modules, Particle, EmitParams
#include "engine/render/render_system.h"  // RenderSystem, backends, ScreenCapture
#include "engine/render/renderer.h"       // Renderer, SpriteRenderer, SortingLayer, DrawGeometry
#include "engine/render/sprite.h"         // Sprite, Sprites (art by resource path), SpriteRef
#include "engine/render/text_mesh.h"      // TextMesh (world text), TextAlignment
#include "engine/render/texture.h"        // Texture2D, RenderTexture, PNG encode/decode
#include "engine/render/texture_assets.h" // Textures (by resource path), TextureRef
#include "engine/render/trail_renderer.h" // TrailRenderer
