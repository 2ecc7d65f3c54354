# The installed package: `find_package(Kelvora)` in a game's own project gives Kelvora::engine,
# Kelvora::framework, Kelvora::game and Kelvora::app, the headers, the `kelvora` tool and the
# demo content as a starting point (share/kelvora/content).
#
# Types register themselves from static initialisers, so every archive must be linked whole.
# Each exported name is therefore a small interface target that links its archive with
# WHOLE_ARCHIVE; the archives themselves are exported under *_archive names that a game never
# needs to name.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KELVORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvora)

foreach(part engine framework game app)
  set_target_properties(kelvora_${part} PROPERTIES EXPORT_NAME ${part}_archive)
  add_library(kelvora_${part}_whole INTERFACE)
  target_link_libraries(kelvora_${part}_whole INTERFACE "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,kelvora_${part}>>"
    "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Kelvora::${part}_archive>>")
  set_target_properties(kelvora_${part}_whole PROPERTIES EXPORT_NAME ${part})
  add_library(Kelvora::${part} ALIAS kelvora_${part}_whole)
endforeach()
# A sanitized build installs sanitized archives: whatever links them needs the runtime too.
if(KELVORA_SANITIZE)
  target_link_options(kelvora_engine INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
endif()

install(TARGETS kelvora_engine kelvora_framework kelvora_game kelvora_app
                kelvora_engine_whole kelvora_framework_whole kelvora_game_whole kelvora_app_whole
  EXPORT KelvoraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kelvora EXPORT KelvoraTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT KelvoraTargets NAMESPACE Kelvora:: DESTINATION ${KELVORA_CMAKE_DIR})

# Headers keep the layout the includes are rooted at: include/kelvora/engine/..., app/... and
# include/kelvora/src/core/... (the framework's includes are rooted at src/).
install(DIRECTORY engine app DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvora
  FILES_MATCHING PATTERN "*.h" PATTERN "engine/testing" EXCLUDE PATTERN "java" EXCLUDE)
install(DIRECTORY src DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvora FILES_MATCHING PATTERN "*.h")
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvora/content PATTERN "samples" EXCLUDE)
install(DIRECTORY content/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvora/samples)

configure_package_config_file(cmake/KelvoraConfig.cmake.in ${PROJECT_BINARY_DIR}/KelvoraConfig.cmake
  INSTALL_DESTINATION ${KELVORA_CMAKE_DIR} PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelvoraConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelvoraConfig.cmake ${PROJECT_BINARY_DIR}/KelvoraConfigVersion.cmake
  DESTINATION ${KELVORA_CMAKE_DIR})
