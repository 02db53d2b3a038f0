# Turns a text file into a C++ source that returns its bytes, so content files
# ship inside the binary. Run at build time (the caller's custom command lists
# the file as a dependency, so an edit re-runs it):
#
#   cmake -DINPUT=in.json -DOUTPUT=out.cpp -DHEADER=game/x/Decl.h
#         -DNAMESPACE=tetrapod -DFUNCTION=name -P EmbedText.cmake
#
# The function is `std::string_view FUNCTION()`, declared in HEADER. The bytes
# are written as numbers, so any content (quotes, backslashes, non-ASCII text)
# survives unchanged; a terminating zero follows them but is not part of the view.
foreach(var INPUT OUTPUT HEADER NAMESPACE FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedText.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line keeps the generated file readable (CMake's regular
# expressions have no {n} counts, hence the spelled-out run).
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)

set(text "// Generated from ${source_name} by EmbedText.cmake; edit that file instead.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

namespace {
// Unsigned, so bytes from 0x80 up (UTF-8 beyond ASCII) need no narrowing.
const unsigned char kBytes[${size} + 1] = {
    ${bytes}0x00};
}  // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), ${size}}; }

}  // namespace ${NAMESPACE}
")
# Unchanged output keeps its time stamp, so nothing downstream rebuilds.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
