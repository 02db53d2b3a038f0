# The layer_check test: cmake -DROOT=<source dir> -DWORK=<scratch dir> -P layer_check_test.cmake
# 1. the source tree keeps the module graph;
# 2. the check fires: a scratch tree with one bad include per case must give
#    exactly those violations, and its legal includes none; a dependency
#    its files do not use is reported;
# 3. the module table in docs/architecture.md matches engine/modules.cmake.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake")

tetrapod_check_layers("${ROOT}")

# Each case: file | its include line | a piece the violation must contain.
set(bad_cases
  "engine/render/uses_widgets.cpp|#include \"engine/ui/ui.h\"|engine/render/uses_widgets.cpp:2: includes \"engine/ui/ui.h\": module render includes only headers of"
  "engine/input/uses_widgets.cpp|#include \"engine/ui/ui_system.h\"|module input includes only"
  "engine/core/uses_game.cpp|#include \"game/chair/MC_Control.h\"|engine/ includes no game/ or samples/ header"
  "engine/console/uses_samples.h|  #  include \"samples/samples.h\"|engine/ includes no game/ or samples/ header"
  "engine/render/up_and_over.cpp|#include \"../ui/ui.h\"|includes \"../ui/ui.h\": module render"
  "game/uses_sdl.cpp|#include <SDL.h>|game/uses_sdl.cpp:2: includes <SDL.h>: only engine modules include backend headers (SDL2)"
  "game/chair/uses_bullet.h|#include <BulletDynamics/Dynamics/btRigidBody.h>|backend headers (Bullet)"
  "samples/uses_gl.cpp|#include <GL/glcorearb.h>|backend headers (GL)"
  "engine/render/uses_bullet.cpp|#include <btBulletDynamicsCommon.h>|module render does not link Bullet"
  "engine/camera/uses_sdl.cpp|#include <SDL.h>|module camera does not link SDL2"
  "samples/uses_stb.cpp|#include <stb/stb_truetype.h>|module samples does not link stb"
  "engine/scripting/runner.cpp|#include \"engine/core/log.h\"|engine/scripting/runner.cpp: belongs to no module"
  "engine/core/unknown.cpp|#include \"engine/scripting/runner.h\"|no module owns this header's folder"
)
# Legal includes, one file each: none of them may be reported.
set(good_cases
  "engine/render/fine.cpp|#include \"engine/camera/orbit_camera_rig.h\"\n#include \"engine/core/world.h\"\n#include <GL/glcorearb.h>\n#include <stb/stb_image_write.h>\n#include <nlohmann/json.hpp>\n#include <vector>\n// #include \"engine/ui/ui.h\""
  "engine/input/fine.cpp|#include <SDL.h>\n#include \"engine/events/event_pump.h\"\n#include \"engine/console/console.h\""
  "engine/render/neighbour.cpp|#include \"neighbour.h\""
  "engine/render/neighbour.h|#pragma once"
  "game/chair/fine.cpp|#include \"engine/physics/rigid_body.h\"\n#include \"engine/storage/object_graph.h\"\n#include <nlohmann/json.hpp>\n#include <xmmintrin.h>"
  "app/fine.cpp|#include \"samples/samples.h\"\n#include \"game/game_setup.h\""
)

set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${tree}")
set(expected)
foreach(c IN LISTS bad_cases good_cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 path)
  list(GET fields 1 body)
  string(REPLACE "\\n" "\n" body "${body}")
  file(WRITE "${tree}/${path}" "// ${path}\n${body}\n")
endforeach()

tetrapod_layer_violations("${tree}" got unused)
list(LENGTH bad_cases want_n)
list(LENGTH got got_n)
list(JOIN got "\n  " got_text)
if(NOT got_n EQUAL want_n)
  message(FATAL_ERROR "layer check self-test: ${want_n} violations expected, ${got_n} reported:\n  ${got_text}")
endif()
foreach(c IN LISTS bad_cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 2 piece)
  string(FIND "${got_text}" "${piece}" at)
  if(at LESS 0)
    message(FATAL_ERROR "layer check self-test: no violation reads \"${piece}\"; reported:\n  ${got_text}")
  endif()
endforeach()

# The scratch camera module includes no core header, so its row's dependency
# on core must show as unused.
set(piece "module camera depends on core, but no file of camera includes its headers")
list(JOIN unused "\n  " unused_text)
string(FIND "${unused_text}" "${piece}" at)
if(at LESS 0)
  message(FATAL_ERROR "layer check self-test: no unused dependency reads \"${piece}\"; reported:\n  ${unused_text}")
endif()

tetrapod_graph_markdown(table)
file(READ "${ROOT}/docs/architecture.md" doc)
string(FIND "${doc}" "${table}" at)
if(at LESS 0)
  file(WRITE "${WORK}/module_table.md" "${table}")
  message(FATAL_ERROR "docs/architecture.md does not show the module table of engine/modules.cmake; "
                      "the table it should hold is in ${WORK}/module_table.md")
endif()
