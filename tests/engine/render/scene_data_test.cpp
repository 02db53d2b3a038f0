// Renderer data that needs no GL: primitive meshes, camera projection, main
// camera choice, batching, material sets and the null backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_queue.h"
#include "engine/render/render_system.h"
#include "engine/render/scene_shaders.h"
#include "samples/samples.h"

using namespace tp;

// Each shape is checked against its own expected corners, because unit size differs by shape: the
// capsule and cylinder are 2 tall, and the plane is 10 across with no height. A mesh is tested as
// valid before its triangles are walked.
TEST(Primitives, UnitSizesValidIndicesAndOutwardWinding) {
    struct Case {
        Primitive p;
        Vec3 min, max;
    };
    const Case cases[] = {
        {Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {Primitive::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {Primitive::Plane, {-5, 0, -5}, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        // Adds the shape's name to a failure inside this pass of the loop, since the shapes share
        // the same assertions.
        SCOPED_TRACE(primitiveName(c.p));
        auto m = Mesh::primitive(c.p);
        std::string why;
        // The code below looks up positions and normals through the indices, so a bad mesh has to
        // stop the test here.
        ASSERT_TRUE(m->valid(&why)) << why;
        ASSERT_GT(m->triangleCount(), 0u);
        Vec3 lo, hi;
        m->bounds(lo, hi);
        for (int k = 0; k < 3; ++k) {
            // Reads x, y and z as three floats in a row, so it depends on Vec3 keeping them
            // adjacent and in that order.
            const float* a = &lo.x;
            const float* b = &hi.x;
            EXPECT_NEAR(a[k], (&c.min.x)[k], 1e-3);
            EXPECT_NEAR(b[k], (&c.max.x)[k], 1e-3);
        }
        // Every triangle's (b-a) x (c-a) agrees with its vertex normals (the
        // renderer culls by this winding), and normals are unit length.
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                 cc = m->positions[m->indices[t + 2]];
            Vec3 face = (b - a).cross(cc - a);
            // The cross product's length is twice the triangle's area, so areas below 5e-8 are
            // skipped; their direction is too noisy to compare.
            if (face.length() < 1e-7f) continue;  // degenerate pole triangles
            // The sum is not normalised, because only the sign of the dot product matters below.
            Vec3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
            ASSERT_GT(face.dot(n), 0) << "triangle " << t / 3;
        }
        for (Vec3 n : m->normals) ASSERT_NEAR(n.length(), 1, 1e-3);
    }
}

TEST(Primitives, CustomMeshValidationAndFlatNormals) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // Three positions allow indices 0 to 2, so 3 is one past the end.
    m.indices = {0, 1, 3};
    std::string why;
    EXPECT_FALSE(m.valid(&why));
    EXPECT_EQ(why, "index out of range");
    m.indices = {0, 1, 2};
    // The indices are right again, so the mesh now fails only for having two normals for three
    // positions.
    m.normals.pop_back();
    EXPECT_FALSE(m.valid(&why));
    // This has to bring back the missing third normal as well as set directions. The edges are
    // (1,0,0) and (0,1,0), whose cross product is (0,0,1).
    m.recalculateNormals();
    EXPECT_TRUE(m.valid());
    EXPECT_EQ(m.normals[0], (Vec3{0, 0, 1}));
}

TEST(CameraMaths, ScreenPointsUseTopLeftOriginAndLeftHandedAxes) {
    World world;
    GameObject* o = world.createObject("Cam");
    auto* cam = o->addComponent<Camera>();
    o->transform().setPosition({0, 0, -10});
    cam->aspect = 1280.0f / 720.0f;
    Vec3 centre = cam->worldToScreenPoint({0, 0, 0}, 1280, 720);
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    // The returned z is the distance along the view direction in world units: from -10 to 0 is 10.
    // It goes negative behind the camera, which is how callers can tell such points apart.
    EXPECT_NEAR(centre.z, 10, 1e-4);
    Vec3 right = cam->worldToScreenPoint({1, 0, 0}, 1280, 720);
    Vec3 up = cam->worldToScreenPoint({0, 1, 0}, 1280, 720);
    EXPECT_GT(right.x, 640);
    EXPECT_LT(up.y, 360);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -20}, 1280, 720).z, 0);  // behind
    // The vertical field of view spans the screen height exactly.
    float half = 10 * std::tan(30 * kDegToRad);
    // At depth 10 the point lies 10 * tan(30°), about 5.77, above the axis and lands on the top
    // row, so the default vertical field of view is 60 degrees.
    EXPECT_NEAR(cam->worldToScreenPoint({0, half, 0}, 1280, 720).y, 0, 1e-2);
    // Clip depth: near plane at -1, far plane at +1.
    Mat4 p = cam->projectionMatrix();
    // Applies the matrix's third row to (0, 0, z, 1) and divides by z, which takes clip w to be
    // the view depth itself.
    auto ndcZ = [&](float z) { return (p.at(2, 2) * z + p.at(2, 3)) / z; };
    EXPECT_NEAR(ndcZ(cam->nearClipPlane), -1, 1e-4);
    EXPECT_NEAR(ndcZ(cam->farClipPlane), 1, 1e-3);
}

TEST(CameraMaths, MainCameraPrefersTheTaggedOneAndForgetsDisabled) {
    World world;
    auto* a = world.createObject("A")->addComponent<Camera>();
    auto* b = world.createObject("B")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), a);
    // A has already been returned once, so the answer must follow a tag set later and not stick to
    // the first result.
    b->gameObject().setTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    b->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), a);
    // B is still inactive here, so no usable camera is left. The tagged but disabled one must not
    // serve as a fallback.
    world.destroyImmediate(&a->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderQueueTest, BatchesByMeshAndShadingAndKeepsCastersApart) {
    World world;
    world.createObject("Sun")->addComponent<Light>();
    GameObject* cam = world.createObject("Cam");
    cam->addComponent<Camera>();
    cam->transform().setPosition({15, 0, -30});  // everything below in view
    for (int i = 0; i < 30; ++i) {
        GameObject* o = world.createObject("Box");
        o->transform().setPosition({float(i), 0, 0});
        o->addComponent<MeshRenderer>(Primitive::Box, Color(float(i) / 30, 0, 0));  // colours differ: still one batch
    }
    world.createObject("S1")->addComponent<MeshRenderer>(Primitive::Sphere);
    auto* glow = world.createObject("S2")->addComponent<MeshRenderer>(Primitive::Sphere);
    // The same sphere mesh as S1, but the unlit flag gives it a batch of its own and keeps it out
    // of the shadow casters.
    glow->setMaterial(Material{"glow", Color(0, 1, 0), true});
    auto* floor = world.createObject("Floor")->addComponent<MeshRenderer>(Primitive::Plane);
    floor->castShadows = false;
    auto* hidden = world.createObject("Hidden")->addComponent<MeshRenderer>(Primitive::Capsule);
    hidden->gameObject().setActive(false);
    auto* glass = world.createObject("Glass")->addComponent<MeshRenderer>(Primitive::Box, Color(1, 1, 1, 0.4f));
    (void)glass;
    // Zero alpha drops the object altogether, while the glass box at 0.4 is kept and drawn as
    // transparent.
    world.createObject("Invisible")->addComponent<MeshRenderer>(Primitive::Box, Color(1, 1, 1, 0));

    RenderQueue q;
    q.build(world);
    // 30 boxes, two spheres, the floor and the glass box make 34; the inactive capsule and the
    // zero-alpha box are not counted.
    EXPECT_EQ(q.objectCount, 34);
    // Boxes, lit sphere, unlit sphere, plane, then the see-through box last.
    ASSERT_EQ(q.batches.size(), 5u);
    // Blending needs what lies behind to be drawn already, so the transparent batch must follow
    // the opaque ones.
    EXPECT_TRUE(q.batches.back().transparent);
    for (size_t i = 0; i + 1 < q.batches.size(); ++i) EXPECT_FALSE(q.batches[i].transparent);
    EXPECT_EQ(q.instances.size(), 34u);
    EXPECT_EQ(q.casterBatches.size(), 2u);  // opaque boxes and the lit sphere
    // 34 objects less the unlit sphere, the floor with castShadows off and the glass box leaves
    // 31.
    EXPECT_EQ(q.casters.size(), 31u);
    // The last box is centred on x = 29 and is half a unit wide on each side, so the caster bounds
    // end at 29.5.
    EXPECT_NEAR(q.casterMax.x, 29.5f, 1e-4);
    EXPECT_NE(q.sun, nullptr);
    EXPECT_NE(q.camera, nullptr);
    // Transforms arrive unchanged; colours as linear light for the shader.
    const DrawBatch* boxes = nullptr;
    // Batches are matched by mesh address, so this relies on Mesh::primitive handing out one
    // shared box mesh.
    for (const DrawBatch& b : q.batches)
        if (b.mesh == Mesh::primitive(Primitive::Box).get() && !b.transparent) boxes = &b;
    ASSERT_NE(boxes, nullptr);
    ASSERT_EQ(boxes->instanceCount, 30u);
    // firstInstance is an offset into the array shared by the batches. Adding 29 reaches the last
    // box only if the order of creation is kept within a batch.
    const InstanceData& last = q.instances[boxes->firstInstance + 29];
    // Element 12 holds the x translation in a column-major matrix.
    EXPECT_NEAR(last.model[12], 29, 1e-5);
    // Red was 29/30, about 0.967, which becomes about 0.928 after the power of 2.2.
    EXPECT_NEAR(last.color[0], std::pow(29.0f / 30, 2.2f), 1e-5);
}

TEST(RenderQueueTest, LeavesOutWhatTheCameraCannotSeeButKeepsNearbyCasters) {
    World world;
    GameObject* cam = world.createObject("Cam");
    cam->addComponent<Camera>();  // at the origin, looking along +z
    auto put = [&](const char* name, Vec3 p, Vec3 scale = Vec3::one()) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(p);
        o->transform().setLocalScale(scale);
        return o->addComponent<MeshRenderer>(Primitive::Sphere);
    };
    put("Ahead", {0, 0, 10});
    put("Behind", {0, 0, -10});               // out of view, casts within the shadow distance
    put("FarBehind", {0, 0, -500});           // out of view and beyond the shadow distance
    // A unit sphere scaled by 20 has a radius of 10, so from z = -3 it reaches z = 7, in front of
    // the camera.
    put("BigBehind", {0, 0, -3}, {20, 20, 20});  // its bounds reach into view
    // At depth 10 the view reaches only about 10.3 to each side, so x = -40 is well outside. With
    // shadows off it must be missing from both lists.
    put("Left", {-40, 0, 10})->castShadows = false;
    RenderQueue q;
    q.build(world, 16.0f / 9.0f);
    EXPECT_EQ(q.objectCount, 2);  // Ahead and BigBehind
    EXPECT_EQ(q.instances.size(), 2u);
    EXPECT_EQ(q.casters.size(), 3u);  // Ahead, Behind, BigBehind
    // BigBehind reaches furthest back, to about -3 - 10 = -13. If FarBehind had been kept, the
    // minimum would be near -500 and break the next check.
    EXPECT_LT(q.casterMin.z, -10.4f);
    EXPECT_GT(q.casterMin.z, -20.0f);
}

TEST(RenderQueueTest, NormalMatrixUndoesNonUniformScale) {
    World world;
    GameObject* o = world.createObject("Slab");
    // The plain model matrix would fail here: it turns tangent (1,1) into (4,1) and normal (1,-1)
    // into (4,-1), whose dot product is 15. The inverse transpose gives (0.25,-1) and a dot
    // product of 0, which the rotation does not change.
    o->transform().setLocalScale({4, 1, 1});
    o->transform().setRotation(Quat::euler(0, 0, 30));
    o->addComponent<MeshRenderer>(Primitive::Box);
    RenderQueue q;
    q.build(world);
    // This world has no camera, and the slab must still be queued.
    ASSERT_EQ(q.instances.size(), 1u);
    const InstanceData& d = q.instances[0];
    // A normal perpendicular to a surface tangent stays perpendicular.
    Vec3 localTangent{1, 1, 0}, localNormal{1, -1, 0};
    Mat4 m;
    std::copy(std::begin(d.model), std::end(d.model), m.m);
    // Subtracting the transformed origin removes the translation and leaves a pure direction.
    Vec3 t = m.transformPoint(localTangent) - m.transformPoint({0, 0, 0});
    // The normal matrix is stored in columns four floats apart, so elements 0, 4 and 8 make up its
    // first row.
    Vec3 n{d.normal[0] * localNormal.x + d.normal[4] * localNormal.y + d.normal[8] * localNormal.z,
           d.normal[1] * localNormal.x + d.normal[5] * localNormal.y + d.normal[9] * localNormal.z,
           d.normal[2] * localNormal.x + d.normal[6] * localNormal.y + d.normal[10] * localNormal.z};
    EXPECT_NEAR(t.dot(n), 0, 1e-4);
}

TEST(MaterialSets, SwitchingLooksAndRefusingBadIndices) {
    World world;
    auto* r = world.createObject("Pad")->addComponent<MeshRenderer>(Primitive::Cylinder);
    r->setMaterials({Material{"off", Color(0.5f, 0.5f, 0.5f)}, Material{"on", Color(0, 1, 0)}});
    EXPECT_EQ(r->material().name, "off");
    EXPECT_TRUE(r->setMaterialIndex(1));
    EXPECT_EQ(r->material().name, "on");
    EXPECT_FALSE(r->setMaterialIndex(2));
    EXPECT_FALSE(r->setMaterialIndex(-1));
    // The refused calls must leave the earlier choice of 1 in place.
    EXPECT_EQ(r->materialIndex(), 1);
    // The index was 1, which would point past the single material that remains, so it has to
    // return to 0.
    r->setMaterials({});  // never left without a material
    EXPECT_EQ(r->materials().size(), 1u);
    EXPECT_EQ(r->materialIndex(), 0);
}

TEST(NullBackend, ComponentsWorkAndScreenshotsFailClearly) {
    World world;
    RenderSystem rs(world);
    EXPECT_STREQ(rs.backendName(), "null");
    EXPECT_FALSE(rs.hasDisplay());
    world.createObject("Box")->addComponent<MeshRenderer>(Primitive::Box);
    rs.render(world);
    // A null render is not counted as a frame, although the call itself is accepted.
    EXPECT_EQ(rs.framesRendered(), 0u);
    std::string err = rs.screenshot("/tmp/never-written.png");
    EXPECT_NE(err.find("headless"), std::string::npos) << err;
    // The missing name is reported ahead of the lack of a display.
    EXPECT_EQ(rs.screenshot(""), "screenshot needs a file name");
}

TEST(Quality, EachLevelDrawsMoreThanTheOneBelow) {
    for (int l = 1; l < 4; ++l) {
        EXPECT_GE(shadowMapSizeForQuality(l), shadowMapSizeForQuality(l - 1));
        EXPECT_GE(msaaSamplesForQuality(l), msaaSamplesForQuality(l - 1));
        SceneFeatures a = sceneFeaturesForQuality(l - 1), b = sceneFeaturesForQuality(l);
        EXPECT_GE(b.shadowTaps, a.shadowTaps);
        EXPECT_GE(b.contactOccluders, a.contactOccluders);
        // No setting may drop between levels, and at least one of these must rise. The MSAA count
        // is not among them, so a level raising only that would fail.
        EXPECT_TRUE(b.shadowTaps > a.shadowTaps || b.specular > a.specular || b.rim > a.rim ||
                    b.contactOccluders > a.contactOccluders || shadowMapSizeForQuality(l) > shadowMapSizeForQuality(l - 1))
            << "level " << l << " adds nothing";
    }
    // Plain and fast at 0; smooth edges from the default level up.
    EXPECT_EQ(msaaSamplesForQuality(0), 0);
    EXPECT_FALSE(edgeFilterForQuality(0));
    EXPECT_TRUE(edgeFilterForQuality(2) || msaaSamplesForQuality(2) > 0);
    EXPECT_GT(msaaSamplesForQuality(3), 0);
    // Levels outside 0 to 3 are clamped to the nearest end.
    EXPECT_EQ(shadowMapSizeForQuality(-5), shadowMapSizeForQuality(0));
    EXPECT_EQ(shadowMapSizeForQuality(9), shadowMapSizeForQuality(3));
}

TEST(NullBackend, HeadlessRuntimeAnswersScreenshotWithAnError) {
    RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    Runtime rt(o);
    registerSamples(rt.world());
    ASSERT_NE(rt.world().system<RenderSystem>(), nullptr);
    EXPECT_FALSE(rt.world().system<RenderSystem>()->hasDisplay());
    std::string path = std::string(std::getenv("TETRAPOD_TEST_TMP") ? std::getenv("TETRAPOD_TEST_TMP") : "/tmp") +
                       "/headless-shot.png";
    // A file left by an earlier run would make the check for a missing file fail.
    std::remove(path.c_str());
    EXPECT_TRUE(rt.console().execute("load Showcase"));
    EXPECT_FALSE(rt.console().execute("screenshot " + path));
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
    EXPECT_TRUE(rt.console().execute("camera"));  // components still answer
}
