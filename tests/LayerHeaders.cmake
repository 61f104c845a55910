# Fails, naming each line, where a file of the program outside the platform
# layer includes a header of the operating system, X11 or SDL: there only the
# C++ library's headers and those of the libraries below may be included.
# Fails too where a folder of the platform layer includes one it must not:
# the one-copy rule (platform/instance) stands on processes and storage
# alone, which know nothing of it, and the window system uses it.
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

# Each folder of the platform layer named here, with the folders of the
# program it may include from.
set(arrows_instance instance process storage)
set(arrows_process process storage)
set(arrows_storage process storage)
foreach(folder instance process storage)
  file(GLOB_RECURSE sources ${ROOT}/platform/${folder}/*.cpp ${ROOT}/platform/${folder}/*.h)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "^platform/([^/]*)/")
        if(NOT CMAKE_MATCH_1 IN_LIST arrows_${folder})
          list(JOIN arrows_${folder} ", " uses)
          string(APPEND found "\n  ${source}: \"${header}\" (platform/${folder} uses ${uses} alone)")
        endif()
      elseif(NOT header MATCHES "^platform/")
        string(APPEND found "\n  ${source}: \"${header}\" (outside the platform layer)")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes across the layers:${found}")
endif()
