/*
 * Holds the GLSL sources of every pass and assembles them into complete texts on request. A
 * frame's shaders fit together by convention: the shadow pass fills a depth map that the scene
 * samples, the scene and sky leave their brightness in alpha when asked, and the two edge passes
 * read it from there. Scene variants are chosen with #define lines placed before a common body, so
 * costly features vanish from the program instead of being branched over. Attribute slots and
 * uniform names are the contract with the code that draws, and a change here must be matched
 * there.
 */
#include "engine/render/scene_shaders.h"

#include "engine/render/render_system.h"

namespace tp {

namespace {

// Shared by the scene and the sky: the filmic curve and the display encoding,
// so a far object fogged to the horizon colour meets the sky exactly; and the
// brightness the edge filter compares, which the scene and the sky leave in
// the frame's alpha, so the filter unpacks one channel of a neighbour, not three.
const char* kColourFunctions = R"(
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 filmic(vec3 x) {
    // A fitted ACES curve: soft shoulder for bright sun, toe that keeps shadows from going muddy.
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
// x^(1/2.2) from three square roots, within a fifth of a display step:
// llvmpipe makes a pow of a logarithm and an exponential, and three of them
// were a large share of a pixel's cost.
vec3 toDisplay(vec3 linear) {
    vec3 x = clamp(linear, 0.0, 1.0);
    vec3 s1 = sqrt(x), s2 = sqrt(s1), s3 = sqrt(s2);
    return 0.94337260 * s1 + 0.13008420 * s2 - 0.02093446 * s3 - 0.05336071 * x;
}
)";

// Slots 2 to 11 follow the field order of InstanceData: four model columns, three normal columns,
// colour, material and pattern colour. The pattern number in aMaterial.y is not passed on, because
// the fragment shader has it compiled in. A roughness of 0.6 gives a shininess of exp2(10 * 0.4 +
// 1) = 32, while 0 gives 2048 and 1 gives 2. For the grain, a leg scaled 0.05, 0.7, 0.05 picks
// axis 1 (y), and so does a cube, since y wins ties. The shadow positions are not divided by w, so
// both light matrices must be orthographic.
const char* kSceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aN0;
layout(location = 7) in vec4 aN1;
layout(location = 8) in vec4 aN2;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aMaterial;
layout(location = 11) in vec4 aPatternColor;
layout(location = 12) in float aOcclusion;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj0;
uniform mat4 uLightViewProj1;
uniform vec2 uNormalOffset;  // per cascade
out vec3 vWorld;
out vec3 vNormal;
flat out vec4 vColor;  // per instance: nothing to interpolate
out vec3 vShadow0;
out vec3 vShadow1;
out vec3 vObject;
out vec3 vObjectNormal;
out float vOcclusion;
flat out vec4 vMaterial;  // shininess, highlight scale, pattern scale, contact darkening
flat out vec3 vPatternColor;
flat out int vGrainAxis;
void main() {
    vec4 world = mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(aN0.xyz, aN1.xyz, aN2.xyz) * aNormal);
    vNormal = n;
    vWorld = world.xyz;
    vColor = aColor;
    // The highlight's sharpness and scale once per vertex, not an exp2 per pixel.
    float rough = clamp(aMaterial.x, 0.0, 1.0);
    float shininess = exp2(10.0 * (1.0 - rough) + 1.0);
    vMaterial = vec4(shininess, (shininess + 2.0) * 0.159 * (1.0 - rough * 0.85), aMaterial.zw);
    vPatternColor = aPatternColor.rgb;
    vOcclusion = aOcclusion;
    // Patterns are laid out in metres on the object, so they scale with it.
    vec3 scale = vec3(length(aM0.xyz), length(aM1.xyz), length(aM2.xyz));
    vObject = aPos * scale;
    vObjectNormal = aNormal;
    // Wood grain runs along the object's longest side (a leg's length, a board's width).
    vGrainAxis = scale.y >= scale.x && scale.y >= scale.z ? 1 : (scale.z > scale.x ? 2 : 0);
    // Sampling the shadow map a little out along the normal keeps a surface
    // from shadowing itself (acne) without the depth bias that detaches
    // shadows from their casters.
    vShadow0 = (uLightViewProj0 * vec4(world.xyz + n * uNormalOffset.x, 1.0)).xyz * 0.5 + 0.5;
    vShadow1 = (uLightViewProj1 * vec4(world.xyz + n * uNormalOffset.y, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

// Compiles only behind the defines and kColourFunctions. Both cascades lie side by side in one
// map, so an x of 0.5 is read at 0.25 for the near one and 0.75 for the far one, and the x texel
// is halved to match. Fog is mixed after the filmic curve but before toDisplay, as the sky skips
// that curve too. With fog from 25 to 140, a distance of 53.75 gives 0.25, eased to about 0.16. An
// occluder of radius 0.5 one metre straight along the normal gives 0.25, leaving 0.8 of the
// ambient light; a zero slot leaves it all.
const char* kSceneFsBody = R"(
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
in vec3 vShadow0;
in vec3 vShadow1;
in vec3 vObject;
in vec3 vObjectNormal;
in float vOcclusion;
flat in vec4 vMaterial;
flat in vec3 vPatternColor;
flat in int vGrainAxis;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uRimColor;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start distance, 1 / (end - start)
uniform float uExposure;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uShadows;
uniform int uCascades;
uniform int uUnlit;
uniform int uSeeThrough;  // blended by its alpha, over the luma of what is behind
uniform float uLumaInAlpha;
uniform vec4 uOccluders[MAX_OCCLUDERS];
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

// Box-filtered square wave: 1 on odd cells, 0 on even ones, greyed where a
// pixel spans several cells so far checkers and stripes do not shimmer.
vec3 oddCells(vec3 p) {
    vec3 w = fwidth(p) + 1e-4;
    vec3 i = 2.0 * (abs(fract((p - 0.5 * w) * 0.5) - 0.5) - abs(fract((p + 0.5 * w) * 0.5) - 0.5)) / w;
    return 0.5 - 0.5 * i;
}

// How much of the pattern colour shows (0..1).
float patternMix(float scale) {
    // Nudged inside, so a face lying on a cell boundary picks one side.
    vec3 p = (vObject - vObjectNormal * 0.002) * scale;
    float detail = clamp(1.5 - length(fwidth(p)) * 1.5, 0.0, 1.0);  // fades sub-pixel detail
#if PATTERN == 1  // wood grain: wavering growth rings around the grain axis
    vec3 q = vGrainAxis == 1 ? p.yxz : (vGrainAxis == 2 ? p.zxy : p);
    float r = length(q.yz * vec2(1.0, 1.7)) + 0.35 * sin(q.x * 0.7 + q.y * 0.9) + 0.12 * sin(q.x * 2.3);
    float g = fract(r);
    float ring = smoothstep(0.0, 0.18, g) * (1.0 - smoothstep(0.45, 1.0, g));
    return (1.0 - ring) * 0.85 * detail;
#elif PATTERN == 2  // fabric: threads over and under in alternate cells
    vec3 an = abs(vObjectNormal);
    vec2 uv = an.y > max(an.x, an.z) ? p.xz : (an.x > an.z ? p.yz : p.xy);
    vec2 cell = floor(uv);
    float over = mod(cell.x + cell.y, 2.0);
    vec2 f = abs(fract(uv) - 0.5) * 2.0;
    float thread = mix(f.x, f.y, over);
    return (0.25 + 0.55 * thread * thread) * detail;
#elif PATTERN == 3  // checker: odd when an odd number of the three axes are (1 - 2c is -1 where odd)
    vec3 c = 1.0 - 2.0 * oddCells(p);
    return 0.5 - 0.5 * c.x * c.y * c.z;
#elif PATTERN == 4  // stripes across x
    return oddCells(p).x;
#else
    return 0.0;
#endif
}

// Within the cascade's cube less a margin: one distance from its centre.
bool inside(vec3 s, float margin) {
    vec3 a = abs(s - 0.5);
    return max(max(a.x, a.y), a.z) < 0.5 - margin;
}

float sunVisibility() {
    // The near cascade where it reaches, else the far one; a margin keeps
    // the filter's taps inside the cascade's half of the map.
    float margin = 3.0 * uShadowTexel;
    bool near = inside(vShadow0, margin);
    vec3 s = near ? vShadow0 : vShadow1;
    if (uShadows == 0 || !(near || (uCascades == 2 && inside(vShadow1, margin)))) return 1.0;
    s.x = (s.x + (near ? 0.0 : 1.0)) * 0.5;
    vec2 t = vec2(0.5 * uShadowTexel, uShadowTexel);
#if SHADOW_TAPS == 1
    float v = texture(uShadowMap, s);  // one filtered tap: 2 x 2 texels
#elif SHADOW_TAPS == 3
    // Three filtered taps on a ring of about a texel: a soft edge about three
    // texels wide, as wide as four taps on a rotated grid gave (any ring of
    // three or more taps spreads the same) for three quarters of the reads.
    float k = 0.95;
    float v = (texture(uShadowMap, s + vec3(vec2(0.0, k) * t, 0.0)) +
               texture(uShadowMap, s + vec3(vec2(-0.866 * k, -0.5 * k) * t, 0.0)) +
               texture(uShadowMap, s + vec3(vec2(0.866 * k, -0.5 * k) * t, 0.0))) * (1.0 / 3.0);
#else
    // Eight filtered taps on a disc.
    float v = 0.0;
    const vec2 disc[8] = vec2[8](vec2(-0.94, -0.40), vec2(0.95, -0.77), vec2(-0.09, -0.93), vec2(0.34, 0.29),
                                 vec2(-0.92, 0.46), vec2(0.20, 0.98), vec2(0.80, 0.16), vec2(-0.44, -0.02));
    for (int i = 0; i < 8; ++i) v += texture(uShadowMap, s + vec3(disc[i] * 1.6 * t, 0.0));
    v *= 0.125;
#endif
    return mix(1.0, v, uShadowStrength);
}

// Ambient light the nearby moving bodies take away (each seen as a sphere:
// centre and radius squared; unused slots have 0). Unrolled with constant indices: llvmpipe
// runs every instruction for every pixel, and a dynamic loop costs far more.
float occlusionBy(vec4 body, vec3 n) {
    vec3 d = body.xyz - vWorld;
    float r = inversesqrt(max(dot(d, d), 1e-4));  // 1 / distance; its cube has no division
    return 1.0 - 0.8 * clamp(dot(n, d) * body.w * (r * r * r), 0.0, 1.0);
}

float contactLight(vec3 n) {
    float light = 1.0;
#if CONTACT >= 1
    light *= occlusionBy(uOccluders[0], n);
#endif
#if CONTACT >= 2
    light *= occlusionBy(uOccluders[1], n);
#endif
#if CONTACT >= 4
    light *= occlusionBy(uOccluders[2], n) * occlusionBy(uOccluders[3], n);
#endif
#if CONTACT >= 8
    for (int i = 4; i < 8; ++i) light *= occlusionBy(uOccluders[i], n);
#endif
#if CONTACT >= 16
    for (int i = 8; i < 16; ++i) light *= occlusionBy(uOccluders[i], n);
#endif
    return light;
}

// See-through surfaces blend by their alpha (and keep the luma below); where
// the edge filter may run, opaque ones leave their luma for it.
float frameAlpha(vec3 shown) {
#if EDGE_LUMA
    return uSeeThrough == 1 ? vColor.a : mix(1.0, luma(shown), uLumaInAlpha);
#else
    return vColor.a;
#endif
}

void main() {
    float dist = length(uEye - vWorld);
    float fog = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0);
    fog = fog * fog * (3.0 - 2.0 * fog);
    if (uUnlit == 1) {
        vec3 shown = toDisplay(mix(vColor.rgb, uFogColor, fog));
        fragColor = vec4(shown, frameAlpha(shown));
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 v = (uEye - vWorld) / max(dist, 1e-4);
    vec3 albedo = vColor.rgb;
#if PATTERN > 0
    albedo = mix(albedo, vPatternColor, patternMix(vMaterial.z));
#endif

    float ndl = max(dot(n, uToLight), 0.0);
    float sun = ndl > 0.0 ? sunVisibility() : 1.0;
    float ambientOcc = vOcclusion;
    ambientOcc *= mix(1.0, contactLight(n), vMaterial.w);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) * ambientOcc;
    // Creases darken in sunlight too, a little: the sun is not a point.
    vec3 colour = albedo * (ambient + uLightColor * (ndl * sun * mix(1.0, ambientOcc, 0.4)));

#if SPECULAR
    // Glossy highlight: tight and bright when smooth, broad and faint when rough.
    vec3 h = normalize(uToLight + v);
    float f = 1.0 - max(dot(h, v), 0.0), f2 = f * f;
    float fresnel = 0.04 + 0.96 * f2 * f2 * f;
    float highlight = fresnel * vMaterial.y * pow(max(dot(n, h), 0.0), vMaterial.x);
    colour += uLightColor * (highlight * ndl * sun);
#endif
#if RIM
    // Rim light: silhouettes catch the sky, so a body reads against any background.
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge;
    colour += uRimColor * (rim * 0.3 * ambientOcc);
#endif
    vec3 shown = toDisplay(mix(filmic(colour * uExposure), uFogColor, fog));
    fragColor = vec4(shown, frameAlpha(shown));
}
)";

// Needs no vertex buffer: drawing three vertices from index 0 gives the corners (-1,-1), (3,-1)
// and (-1,3), which cover the screen without a diagonal seam. Depth comes out as exactly 1, so
// over a depth buffer cleared to 1 the test must accept equal values; GL_LESS would reject the
// whole sky.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    // One triangle over the whole screen, on the far plane.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Rebuilds the view ray from vNdc, which spans -1 to 1, so uRight and uUp must arrive already
// scaled by the tangents of the half view angles. The gradient climbs fast near the horizon: an up
// of 0.25 already gives about 0.42 of the zenith colour. The glow adds s^64 and s^6 terms, and s
// is held at 0 from below because even powers would otherwise paint a second glow opposite the
// sun. The step cuts disc and glow off just under the horizon.
const char* kSkyFsBody = R"(
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToLight;
uniform vec3 uSunColor;
uniform float uSunCos;  // cosine of the sun disc's angular radius
uniform float uLumaInAlpha;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(uForward + uRight * vNdc.x + uUp * vNdc.y);
    float up = clamp(dir.y, 0.0, 1.0);
    // Powers as products and roots (a pow costs a logarithm and an exponential).
    float upRoot = sqrt(up);
    vec3 sky = mix(uHorizon, uZenith, upRoot * sqrt(sqrt(upRoot)));  // up^0.625
    float s = dot(dir, uToLight);
    // A bright disc with a soft edge, plus a glow around it.
    float disc = smoothstep(uSunCos - 0.00015, uSunCos + 0.00005, s);
    float s2 = max(s, 0.0) * max(s, 0.0), s4 = s2 * s2, s16 = s4 * s4 * s4 * s4;
    float glow = s16 * s16 * s16 * s16 * 0.25 + s4 * s2 * 0.08;
    sky += uSunColor * (disc * 2.0 + glow) * step(0.0, dir.y + 0.02);
    vec3 shown = toDisplay(min(sky, vec3(1.0)));
    fragColor = vec4(shown, mix(1.0, luma(shown), uLumaInAlpha));
}
)";

// Uses the same slots for position and model columns as the scene shader, so the same vertex
// layout can feed both. It takes one light matrix, so each cascade is drawn separately, with the
// matrix the scene later samples it by; a mismatch would shift the shadows.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0)); }
)";

// The colour is a constant because the shadow lookup uses depth alone, which the rasteriser writes
// by itself. OpenGL ES still requires a fragment shader for the program to link.
const char* kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The swizzle undoes the byte order of a packed 0xRRGGBBAA colour: 0xFF000080 lies in
// little-endian memory as 80 00 00 FF, arrives as about (0.5, 0, 0, 1) and becomes
// half-transparent red. The attribute must therefore be four normalised bytes.
const char* kLineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor.abgr; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

// Skips toDisplay, so line colours are taken as display values already.
const char* kLineFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Takes positions in the units of uScreen with the origin at the top left and y downwards, hence
// the flipped sign: on an 800 by 600 screen, (200, 150) becomes (-0.5, 0.5). Every vertex has the
// same depth, so overlap is settled by drawing order.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 9) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor.abgr;  // 0xRRGGBBAA read as little-endian bytes
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// With uAlphaOnly at 1 the texture's red channel is coverage, as for glyphs: it scales the alpha
// and leaves the vertex colour alone. Otherwise all four channels tint the texture.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = uAlphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// For untextured shapes, which saves a texture read per pixel. It pairs with kUiVs, so its inputs
// keep the same names and types.
const char* kUiSolidFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The same oversized triangle as the sky's, with vUv running from 0 to 2 at the corners and so 0
// to 1 on screen. Unlike the sky it sits at depth 0.5 under the default depth range, between the 0
// and 1 that kEdgeMarkFs writes. A GL_GREATER test thus passes on marked edges, where 0.5 > 0, and
// fails on flat pixels.
const char* kPostVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A small FXAA-style filter: finds luma edges from the four diagonal
// neighbours and blends along them, leaving flat areas untouched. The
// neighbours are read as whole texels (a filtered read costs llvmpipe four),
// and only their alpha, where the scene left its luma.
// It runs in two passes: the first copies the frame and marks its edges in
// the depth buffer, the second blends only there, and the depth test skips
// it over the flat blocks that make up most of the screen.
const char* kEdgeFind = R"(
uniform sampler2D uFrame;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 centre;
float nw, ne, sw, se, lo, hi;
bool findEdge() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 c = texelFetch(uFrame, at, 0);
    centre = c.rgb;
    nw = texelFetch(uFrame, at + ivec2(-1, 1), 0).a;
    ne = texelFetch(uFrame, at + ivec2(1, 1), 0).a;
    sw = texelFetch(uFrame, at + ivec2(-1, -1), 0).a;
    se = texelFetch(uFrame, at + ivec2(1, -1), 0).a;
    float m = c.a;
    lo = min(m, min(min(nw, ne), min(sw, se)));
    hi = max(m, max(max(nw, ne), max(sw, se)));
    return hi - lo >= max(0.05, hi * 0.125);
}
)";

// Depth is stored only while the depth test is enabled, so this pass needs it on with a function
// that accepts every pixel. The alpha written is 1, not luma, so the blending pass must read the
// original frame and not this copy. The edge threshold is relative in bright areas and fixed in
// dark ones: a brightest luma of 0.8 needs a contrast of 0.1, while one of 0.2 needs 0.05.
const char* kEdgeMarkFs = R"(
void main() {
    bool edge = findEdge();
    fragColor = vec4(centre, 1.0);
    gl_FragDepth = edge ? 0.0 : 1.0;
}
)";

const char* kPostFs = R"(
in vec2 vUv;
uniform vec2 uTexel;
void main() {
    if (!findEdge()) {
        fragColor = vec4(centre, 1.0);
        return;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * uTexel;
    vec3 a = 0.5 * (texture(uFrame, vUv - dir * (1.0 / 6.0)).rgb + texture(uFrame, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uFrame, vUv - dir * 0.5).rgb + texture(uFrame, vUv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

}  // namespace

// Levels outside the table are clamped to its ends, so -1 gives row 0 and 7 gives row 3.
SceneFeatures sceneFeaturesForQuality(int level) {
    // The values must stay within what kSceneFsBody tests for. Contact counts take effect in steps
    // of 1, 2, 4, 8 and 16, so a 3 would darken by only two bodies; any tap count other than 1 or
    // 3 selects the eight-tap disc.
    static const SceneFeatures table[] = {
        {1, false, false, 0},
        {3, true, false, 2},
        {3, true, true, 4},
        {8, true, true, kMaxContactOccluders},
    };
    return table[level < 0 ? 0 : (level > 3 ? 3 : level)];
}

// Like the other sources here, this one carries no #version line or default precision. Both have
// to be put in front before compiling, as GLSL accepts #version only at the very start.
std::string sceneVertexShader() { return kSceneVs; }
// One program text per pair of quality and pattern. The pattern is the numeric MaterialPattern, so
// 2 compiles the fabric branch, and a value outside 1 to 4 adds no pattern colour.
std::string sceneFragmentShader(int quality, int pattern) {
    const SceneFeatures f = sceneFeaturesForQuality(quality);
    // Booleans arrive as 0 or 1, giving "#define RIM 1", which #if can test. The line break is
    // essential, since a directive runs to the end of its line.
    auto def = [](const char* name, int v) { return std::string("#define ") + name + " " + std::to_string(v) + "\n"; };
    // The defines come first because the body tests them, and the colour functions precede the
    // body that calls them. MAX_OCCLUDERS is the same at every quality, so the uniform array keeps
    // its size while CONTACT sets how many entries are read.
    return def("PATTERN", pattern) + def("EDGE_LUMA", edgeFilterForQuality(quality)) +
           def("SHADOW_TAPS", f.shadowTaps) + def("SPECULAR", f.specular) + def("RIM", f.rim) +
           def("CONTACT", f.contactOccluders) + def("MAX_OCCLUDERS", kMaxContactOccluders) + kColourFunctions +
           kSceneFsBody;
}
std::string skyVertexShader() { return kSkyVs; }
// The sky needs luma and toDisplay from the shared functions.
std::string skyFragmentShader() { return std::string(kColourFunctions) + kSkyFsBody; }
std::string shadowVertexShader() { return kShadowVs; }
std::string shadowFragmentShader() { return kShadowFs; }
std::string lineVertexShader() { return kLineVs; }
std::string lineFragmentShader() { return kLineFs; }
std::string uiVertexShader() { return kUiVs; }
std::string uiFragmentShader() { return kUiFs; }
std::string uiSolidFragmentShader() { return kUiSolidFs; }
std::string postVertexShader() { return kPostVs; }
// kEdgeFind goes first because it declares the frame sampler, the output and findEdge. Sharing it
// with the marking pass keeps both passes agreed on which pixels are edges.
std::string postFragmentShader() { return std::string(kEdgeFind) + kPostFs; }
std::string edgeMarkFragmentShader() { return std::string(kEdgeFind) + kEdgeMarkFs; }

}  // namespace tp
