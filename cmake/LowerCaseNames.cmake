# Gives every file of a folder a lower-case name, as the product's file list names them.
# Run as: cmake -DDIR=... -P LowerCaseNames.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB files "${DIR}/*")
foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  string(TOLOWER "${name}" lower)
  if(NOT name STREQUAL lower AND NOT IS_DIRECTORY "${file}")
    file(RENAME "${file}" "${DIR}/${lower}")
  endif()
endforeach()
