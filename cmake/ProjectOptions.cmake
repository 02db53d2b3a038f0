# Warning and sanitizer settings shared by every target of the project.
add_library(tetrapod_options INTERFACE)
target_compile_options(tetrapod_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# No fused multiply-add contraction: GCC and Clang fuse a*b+c on processors
# that have the instruction (64-bit Arm) when optimising, so an optimised and
# an unoptimised build would simulate differently there. With it off, our
# code computes the same on every processor and at every optimisation level.
target_compile_options(tetrapod_options INTERFACE -ffp-contract=off)
if(TETRAPOD_SANITIZE)
  target_compile_options(tetrapod_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tetrapod_options INTERFACE -fsanitize=address,undefined)
endif()
