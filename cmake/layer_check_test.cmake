# Run as a test: cmake -DROOT=<source dir> -P layer_check_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake")
