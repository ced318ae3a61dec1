# Assembles the product folder that setup installs from: the program, the help book, the
# samples under the names the installer's list gives them (lower case), setup and the read-me.
# Run as: cmake -DDISK=... -DQBS=... -DSETUP=... -DHELP_BOOK=... -DSAMPLES=... -DREADMEFILE=... -P AssembleDisk.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DISK}")
file(MAKE_DIRECTORY "${DISK}")
file(COPY "${QBS}" "${SETUP}" "${HELP_BOOK}" DESTINATION "${DISK}")
file(COPY_FILE "${READMEFILE}" "${DISK}/read.me")
file(GLOB samples "${SAMPLES}/*")
foreach(sample ${samples})
  get_filename_component(name "${sample}" NAME)
  if(IS_DIRECTORY "${sample}" OR name MATCHES "^\\.")
    continue()
  endif()
  string(TOLOWER "${name}" lower)
  file(COPY_FILE "${sample}" "${DISK}/${lower}")
endforeach()
