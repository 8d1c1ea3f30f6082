# Shared compile settings for every target of the project.
add_library(engine_flags INTERFACE)
target_include_directories(engine_flags INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
target_compile_options(engine_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unused-parameter>)
target_compile_definitions(engine_flags INTERFACE
  SWA_ARCHIVE_KEY=${SWA_ARCHIVE_KEY}u SWA_DEF_SEED=${SWA_DEF_SEED}u)
target_link_libraries(engine_flags INTERFACE
  SDL2::SDL2 OpenGL::GL PNG::PNG JPEG::JPEG ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)

# All sources of a folder but its tests/ go into one OBJECT library named after it.
function(engine_subsystem name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${srcs})
  target_link_libraries(${name} PUBLIC engine_flags)
endfunction()

# Every tests/ folder below a subsystem folder makes one test program, <name>_tests.
function(engine_tests name)
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*/tests/*.cpp
       ${PROJECT_SOURCE_DIR}/${name}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_link_libraries(${name}_tests PRIVATE testsupport engine datakit GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
