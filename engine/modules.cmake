# The module graph, written once: the build links from it and the layer check
# (cmake/LayerCheck.cmake) enforces it on every #include. A module may include
# headers of its own folder, of every module it reaches through DEPENDS, of
# its own libraries and of the PUBLIC libraries of the modules it reaches.
# BACKEND libraries are for engine modules only. A new module or dependency
# is one line here (and a row in docs/architecture.md, which the layer_check
# test compares with this table).
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ModuleGraph.cmake)

#                name    target                        headers (regex on the include path)
tetrapod_library(json    nlohmann_json::nlohmann_json  HEADERS "^nlohmann/")
tetrapod_library(stb     stb                           HEADERS "^stb/|^stb_[a-z_]+\\.h$")
tetrapod_library(SDL2    PkgConfig::SDL2               HEADERS "^SDL2?/|^SDL[A-Za-z0-9_]*\\.h$" BACKEND)
tetrapod_library(Bullet  PkgConfig::BULLET             HEADERS "^(bt[A-Za-z0-9_]*\\.h$|bullet/|Bullet[A-Za-z0-9]*/|LinearMath/)" BACKEND)
tetrapod_library(GL      OpenGL::GL                    HEADERS "^(GL|GLES[0-9]*|EGL|KHR)/" BACKEND)
tetrapod_library(ENet    PkgConfig::ENET               HEADERS "^enet/" BACKEND)

#               module   folder           depends on                                    libraries
tetrapod_module(core     engine/core      PUBLIC json)
tetrapod_module(console  engine/console   DEPENDS core)
tetrapod_module(events   engine/events    DEPENDS core                                  PUBLIC SDL2)
tetrapod_module(storage  engine/storage)
tetrapod_module(physics  engine/physics   DEPENDS core console                          PRIVATE Bullet)
tetrapod_module(input    engine/input     DEPENDS core console events                   PRIVATE SDL2)
tetrapod_module(audio    engine/audio     DEPENDS core console                          PRIVATE SDL2 stb)
tetrapod_module(camera   engine/camera    DEPENDS core)
tetrapod_module(render   engine/render    DEPENDS core console camera                   PRIVATE GL stb)
tetrapod_module(ui       engine/ui        DEPENDS core console events                   PRIVATE SDL2 stb)
tetrapod_module(net      engine/net       DEPENDS core console physics                  PRIVATE ENet)
tetrapod_module(lobby    engine/lobby     DEPENDS core console)
tetrapod_module(android  engine/android   DEPENDS core console)
tetrapod_module(runtime  engine/platform  DEPENDS core console events physics input audio camera render ui lobby net android
                                                                                        PRIVATE SDL2)
tetrapod_module(samples  samples          TARGET tetrapod_samples DEPENDS core render ui audio camera physics input net)
tetrapod_module(game     game             TARGET tetrapod_game DEPENDS runtime storage)
tetrapod_module(app      app              TARGET tetrapod EXECUTABLE DEPENDS game samples)
tetrapod_module(lobby_service app/lobby   TARGET tetrapod-lobby EXECUTABLE DEPENDS lobby)

tetrapod_validate_graph()
