#pragma once
// Installs the renderer into a world: the OpenGL backend when a window with a
// GL context exists, the null backend otherwise; plus the console commands
// "screenshot FILE" and "camera", and the scene "Showcase".

namespace tp {

class World;
class Console;
class SdlWindow;
class RenderSystem;

RenderSystem* installRender(World& world, Console& console, SdlWindow* window);

}  // namespace tp
