# What `cmake --install` puts where, the sample Databases and help book the build makes, the
# product folder (`make disk`) and the Debian package (`make package`, CPack).
include(GNUInstallDirs)

# The sample Databases, written by the engine through qbsutil from samples/make-samples, under
# the lower-case names the installer's list gives them.
set(QB_SAMPLES_DIR ${PROJECT_BINARY_DIR}/samples)
file(GLOB QB_SAMPLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*)
add_custom_command(
  OUTPUT ${QB_SAMPLES_DIR}/.made
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QB_SAMPLES_DIR}
  COMMAND ${CMAKE_COMMAND} -E env QBSUTIL=$<TARGET_FILE:qbsutil> sh ${PROJECT_SOURCE_DIR}/samples/make-samples
          ${QB_SAMPLES_DIR}
  COMMAND ${CMAKE_COMMAND} -DDIR=${QB_SAMPLES_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/LowerCaseNames.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${QB_SAMPLES_DIR}/.made
  DEPENDS qbsutil ${QB_SAMPLE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/LowerCaseNames.cmake
  COMMENT "Making the sample Databases"
  VERBATIM)
add_custom_target(samples ALL DEPENDS ${QB_SAMPLES_DIR}/.made)

# The help topics as one page for the product folder and the package's documentation.
set(QB_HELP_BOOK ${PROJECT_BINARY_DIR}/qbs-help.html)
file(GLOB QB_HELP_TOPICS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/*.html)
add_custom_command(
  OUTPUT ${QB_HELP_BOOK}
  COMMAND ${CMAKE_COMMAND} -DHELP_DIR=${PROJECT_SOURCE_DIR}/resources/help -DOUT=${QB_HELP_BOOK} -P
          ${PROJECT_SOURCE_DIR}/cmake/HelpBook.cmake
  DEPENDS ${QB_HELP_TOPICS} ${PROJECT_SOURCE_DIR}/cmake/HelpBook.cmake
  COMMENT "Writing the help book"
  VERBATIM)
add_custom_target(helpbook ALL DEPENDS ${QB_HELP_BOOK})

if(TARGET qbs AND TARGET setup)
  set(QB_DISK_DIR ${PROJECT_BINARY_DIR}/disk)
  add_custom_command(
    OUTPUT ${QB_DISK_DIR}/.made
    COMMAND ${CMAKE_COMMAND} -DDISK=${QB_DISK_DIR} -DQBS=$<TARGET_FILE:qbs> -DSETUP=$<TARGET_FILE:setup>
            -DHELP_BOOK=${QB_HELP_BOOK} -DSAMPLES=${QB_SAMPLES_DIR} -DREADMEFILE=${PROJECT_SOURCE_DIR}/resources/read.me
            -P ${PROJECT_SOURCE_DIR}/cmake/AssembleDisk.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${QB_DISK_DIR}/.made
    DEPENDS qbs setup samples ${QB_SAMPLES_DIR}/.made ${QB_HELP_BOOK} ${PROJECT_SOURCE_DIR}/resources/read.me
            ${PROJECT_SOURCE_DIR}/cmake/AssembleDisk.cmake
    COMMENT "Assembling the product folder"
    VERBATIM)
  add_custom_target(disk ALL DEPENDS ${QB_DISK_DIR}/.made)
endif()

# --- Installation -----------------------------------------------------------------------------
install(TARGETS qbsutil RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET qbs)
  install(TARGETS qbs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The installer copies the program from the folder it is started in, so it is kept out of the
# search path (a command named "setup" there would be easy to start by mistake).
if(TARGET setup)
  install(TARGETS setup RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/quillbase)
endif()
install(DIRECTORY ${QB_SAMPLES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quillbase/samples
        PATTERN ".made" EXCLUDE)
install(FILES ${QB_HELP_BOOK} ${PROJECT_SOURCE_DIR}/resources/read.me DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillbase)
install(FILES ${PROJECT_SOURCE_DIR}/resources/quillbase.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quillbase.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quillbase.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# --- The Debian package -----------------------------------------------------------------------
# Packaging needs the programs, samples and help book, not every test program: `make package`
# builds those targets itself, so the package and install targets do not build "all" first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbase)
set(CPACK_PACKAGE_VENDOR "Quillcor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal database manager for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillbase designs Databases of Character, Numeric, Date, Time and long-text fields, browses\n"
    "and edits their records in table and form views, searches, filters and summarises them,\n"
    "and prints labels and banded reports. qbsutil does the same work from the command line.")
set(CPACK_PACKAGE_CONTACT "Quillcor <quillbase@quillcor.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillbase)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
