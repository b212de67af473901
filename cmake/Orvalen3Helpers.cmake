# Collects the sources of a folder; files appear without touching any CMakeLists.
# A folder with no sources yet yields one empty translation unit so its target still builds.
function(orvalen3_glob_sources out)
  set(all "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(orvalen3_or_empty var)
  if(NOT ${var})
    set(empty ${CMAKE_BINARY_DIR}/empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// intentionally empty\n")
    endif()
    set(${var} ${empty} PARENT_SCOPE)
  endif()
endfunction()
