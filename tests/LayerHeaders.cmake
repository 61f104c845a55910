# Fails, naming each line, where a file of the program outside the platform
# layer includes a header of the operating system, X11 or SDL: there only the
# C++ library's headers and those of the libraries below may be included.
# Run by CTest as cmake -DROOT=<checkout> -P LayerHeaders.cmake.
cmake_minimum_required(VERSION 3.25)
set(allowed tinyxml.h png.h jpeglib.h jerror.h ft2build.h emmintrin.h immintrin.h)
file(GLOB_RECURSE sources ${ROOT}/framework/*.cpp ${ROOT}/framework/*.h ${ROOT}/game/*.cpp ${ROOT}/game/*.h
     ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h)
set(found "")
foreach(source IN LISTS sources)
  # Only names with a dot or a slash: the C++ library's have neither.
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]*[./][^>]*>")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*<([^>]*)>.*" "\\1" header "${line}")
    if(NOT header IN_LIST allowed)
      string(APPEND found "\n  ${source}: <${header}>")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Only the platform layer includes these:${found}")
endif()
