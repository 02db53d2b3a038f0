#pragma once
// Installs the renderer into a world: the OpenGL backend when given a surface
// whose GL context is current, the null backend otherwise; plus the console
// commands "screenshot FILE", "camera" and "render".

namespace tp {

class World;
class Console;
class RenderSystem;
struct GlSurface;

RenderSystem* installRender(World& world, Console& console, const GlSurface* surface);

}  // namespace tp
