# Warning and sanitizer settings shared by every target of the project.
add_library(tetrapod_options INTERFACE)
target_compile_options(tetrapod_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(TETRAPOD_SANITIZE)
  target_compile_options(tetrapod_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tetrapod_options INTERFACE -fsanitize=address,undefined)
endif()
