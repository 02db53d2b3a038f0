# Per-module backend links. Each module's owner edits its own line.
function(tetrapod_link_private mod)
  get_target_property(kind engine_${mod} TYPE)
  if(NOT kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(engine_${mod} PRIVATE ${ARGN})
  endif()
endfunction()
tetrapod_link_private(physics PkgConfig::BULLET)
# input reaches SDL devices through the runtime's event pump (a static-library cycle CMake allows).
tetrapod_link_private(input PkgConfig::SDL2 engine_runtime)
tetrapod_link_private(audio PkgConfig::SDL2 stb)
tetrapod_link_private(render PkgConfig::SDL2 OpenGL::GL stb engine_camera)
tetrapod_link_private(net PkgConfig::ENET)
tetrapod_link_private(ui PkgConfig::SDL2 stb)
