/*
 * Builds the render system with an OpenGL backend where one can be made, hands it to the world and
 * registers three console commands that inspect or steer it. A missing surface or a failed OpenGL
 * start is not fatal: the system is still installed and the commands still answer. Command
 * handlers share one convention, where a returned text is an error or usage message, an empty one
 * means success, and normal output goes through console.reply.
 */
#include "engine/render/render_module.h"

#include <cstdio>

#include "engine/camera/orbit_camera_rig.h"
#include "engine/console/console.h"
#include "engine/console/console_args.h"
#include "engine/core/event_stream.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"

#include <nlohmann/json.hpp>

namespace tp {

namespace {

// Output longer than 95 characters is cut by snprintf, so extreme coordinates give a shortened
// text and never an overrun.
std::string fmt3(Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "%.3f %.3f %.3f", double(v.x), double(v.y), double(v.z));
    return b;
}

}  // namespace

RenderSystem* installRender(World& world, Console& console, const GlSurface* surface) {
    // Stays null without a surface or when create fails, which RenderSystem takes as a request for
    // the null backend.
    std::unique_ptr<RenderBackend> backend;
    if (surface) {
        std::string error;
        if (auto gl = GlRenderBackend::create(*surface, &error))
            backend = std::move(gl);
        else
            Log::error("renderer unavailable, drawing nothing: " + error);
    }
    // The handlers below keep this raw pointer and a reference to the console, so both must
    // outlive the registered commands.
    RenderSystem* rs = world.addSystem(std::make_unique<RenderSystem>(world, std::move(backend)));

    console.registerCommand("screenshot", "screenshot FILE", "write the last rendered frame as a PNG",
                            [rs, &console](const Console::Args& a) -> std::string {
                                if (a.size() != 1) return "usage: screenshot FILE";
                                std::string err = rs->screenshot(a[0]);
                                if (err.empty()) console.reply("wrote " + a[0]);
                                return err;
                            });
    console.registerCommand(
        "camera", "camera [fov DEGREES]", "print the main camera's pose, or set its field of view",
        [&console](const Console::Args& a) -> std::string {
            // Looked up on each call rather than captured, since the main camera can change
            // between calls.
            Camera* c = Camera::main();
            if (!c) return "no main camera in this scene";
            if (a.size() == 2 && a[0] == "fov") {
                double v = 0;
                // A non-empty result is an error text and leaves the camera untouched. The upper
                // limit stays below 180 degrees, where the tangent of the half angle has no finite
                // value.
                if (auto e = readNumber("camera fov", a[1], 1, 179, v); !e.empty()) return e;
                c->fieldOfView = float(v);
            } else if (!a.empty()) {
                return "usage: camera [fov DEGREES]";
            }
            // Reached after setting the field of view as well, so "camera fov 60" replies with the
            // updated pose line.
            const Transform& t = c->transform();
            std::string text = "camera " + c->gameObject().path() + " position " + fmt3(t.position()) + " rotation " +
                               fmt3(t.eulerAngles()) + " fov " + std::to_string(c->fieldOfView);
            // Only a camera driven by an orbit rig has these two axis values, so the reply is
            // longer for it.
            if (auto* rig = c->gameObject().getComponent<OrbitCameraRig>()) {
                char b[128];
                std::snprintf(b, sizeof b, " heading %.2f vertical %.3f", double(rig->xAxis.value),
                              double(rig->yAxis.value));
                text += b;
            }
            console.reply(text);
            return "";
        });
    console.registerCommand("render", "render", "print the renderer's backend and last-frame figures",
                            [rs, &console](const Console::Args& a) -> std::string {
                                if (auto e = expectNoArguments("render", a); !e.empty()) return e;
                                const RenderStats& s = rs->stats();
                                char b[256];
                                // Target memory is rounded down to whole KB: 1535 bytes print as
                                // 1.
                                std::snprintf(b, sizeof b,
                                              "backend %s size %dx%d draws %d batches %d objects %d triangles %d "
                                              "shadow %d msaa %d targets %zu KB",
                                              rs->backendName(), s.width, s.height, s.drawCalls, s.sceneBatches,
                                              s.objects, s.triangles, s.shadowMapSize, s.msaaSamples,
                                              s.targetBytes / 1024);
                                console.reply(b);
                                return "";
                            });
    return rs;
}

}  // namespace tp
