#pragma once
// Internal: GLSL bodies of the renderer's programs, in the subset OpenGL 3.3
// core and OpenGL ES 3.0 share (the backend prepends the version line). The
// scene program is made per quality level, so a level's unused features
// cost nothing at run time.

#include <string>

namespace tp {

// Attribute slots shared by every program.
enum : unsigned {
    kAttrPos = 0,
    kAttrNormal = 1,
    kAttrModel = 2,       // 2..5, per instance
    kAttrNormalMat = 6,   // 6..8, per instance
    kAttrColor = 9,       // per instance
    kAttrMaterial = 10,   // per instance: roughness, pattern, pattern scale, contact darkening
    kAttrPatternColor = 11,
    kAttrOcclusion = 12,  // per vertex: baked ambient occlusion
};

// Most moving bodies whose contact darkening a fragment adds up.
constexpr int kMaxContactOccluders = 16;

// What the scene's shading does at a quality level.
struct SceneFeatures {
    int shadowTaps;        // filtered shadow-map taps: 1, 3 or 8
    bool specular;         // roughness highlights
    bool rim;              // rim light
    int contactOccluders;  // moving bodies that darken what they near
};
SceneFeatures sceneFeaturesForQuality(int level);

std::string sceneVertexShader();
// One pattern kind (MaterialPattern as a number) per program: llvmpipe runs
// both sides of every branch, so unused patterns must not be in the code.
std::string sceneFragmentShader(int quality, int pattern);
std::string skyVertexShader();
std::string skyFragmentShader();
std::string shadowVertexShader();
std::string shadowFragmentShader();
std::string lineVertexShader();
std::string lineFragmentShader();
std::string uiVertexShader();
std::string uiFragmentShader();
// Untextured interface quads (panels, bars): no texture read per pixel.
std::string uiSolidFragmentShader();
// Edge smoothing over a resolved frame (quality levels without multisampling):
// the marking pass copies the frame and writes depth 0 at edges, 1 elsewhere;
// the filter pass, drawn at depth 0.5 with the test "greater", blends edges.
std::string postVertexShader();
std::string postFragmentShader();
std::string edgeMarkFragmentShader();

}  // namespace tp
