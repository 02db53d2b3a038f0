# Warning and sanitizer settings shared by every target of the project.
add_library(tetrapod_options INTERFACE)
target_compile_options(tetrapod_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(TETRAPOD_SANITIZE)
  target_compile_options(tetrapod_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tetrapod_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds one engine or game module: a static library from every .cpp below DIR.
function(tetrapod_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
endfunction()
