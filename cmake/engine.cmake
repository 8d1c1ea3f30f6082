# Settings every target of the project shares, the error-report tool's included.
add_library(swa_flags INTERFACE)
target_include_directories(swa_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(swa_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
if(SWA_WERROR)
  target_compile_options(swa_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()

# Shared compile settings and libraries of the game's targets.
add_library(engine_flags INTERFACE)
target_include_directories(engine_flags INTERFACE ${PROJECT_BINARY_DIR}/generated)
target_compile_definitions(engine_flags INTERFACE
  SWA_ARCHIVE_KEY=${SWA_ARCHIVE_KEY}u SWA_DEF_SEED=${SWA_DEF_SEED}u
  SWA_DEV_SERVER_ADDRESS="${SWA_DEV_SERVER_ADDRESS}")
target_link_libraries(engine_flags INTERFACE swa_flags
  SDL2::SDL2 OpenGL::GL PNG::PNG JPEG::JPEG ZLIB::ZLIB Freetype::Freetype PkgConfig::FONTCONFIG Threads::Threads
  ${CMAKE_DL_LIBS} rt)

# Sources that the error-report tool shares with the game are built once, into static
# libraries of their own that the engine links; the subsystem libraries leave them out.
function(engine_shared_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC swa_flags)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY SWA_SHARED_SOURCES ${abs})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SWA_SHARED_LIBRARIES ${name})
endfunction()

# All sources of a folder but its tests/ go into one OBJECT library named after it.
function(engine_subsystem name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/tests/|/fuzz/")
  get_property(shared GLOBAL PROPERTY SWA_SHARED_SOURCES)
  if(shared)
    list(REMOVE_ITEM srcs ${shared})
  endif()
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${srcs})
  target_link_libraries(${name} PUBLIC engine_flags)
endfunction()

# Under the sanitizers, every test and fuzz program reports leaks; it keeps
# every library loaded so that the graphics drivers' own allocations are
# suppressed by library (testsupport/sanitizer_setup.c, testsupport/lsan.supp).
function(engine_test_program target)
  if(SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/sanitizer_setup.c)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/testsupport/sanitizer_setup.c TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_DEFINITIONS "SWA_LSAN_SUPPRESSIONS=\"${PROJECT_SOURCE_DIR}/testsupport/lsan.supp\"")
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
endfunction()

# Every tests/ folder below a subsystem folder makes one test program, <name>_tests.
# Each program runs in a temporary folder of its own (testsupport/test_main.cpp).
function(engine_tests name)
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*/tests/*.cpp
       ${PROJECT_SOURCE_DIR}/${name}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_link_libraries(${name}_tests PRIVATE testsupport engine datakit GTest::gtest)
  engine_test_program(${name}_tests)
  # Under the sanitizers the roads that play the whole program through its menus run for minutes.
  set(props)
  if(SANITIZE)
    set(props PROPERTIES TIMEOUT 900)
  endif()
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES ${props})
endfunction()

# Every fuzz/ folder below a subsystem folder gives one libFuzzer program per file
# (fuzz_<file>), built only with SWA_FUZZ=ON under clang. Each runs briefly as a test
# on a corpus that the target seeds itself (see testsupport/fuzz_seed.h).
function(engine_fuzzers name)
  if(NOT SWA_FUZZ)
    return()
  endif()
  file(GLOB_RECURSE fsrcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*/fuzz/*.cpp
       ${PROJECT_SOURCE_DIR}/${name}/fuzz/*.cpp)
  foreach(src IN LISTS fsrcs)
    fuzz_program(${src} engine datakit)
  endforeach()
endfunction()

# One libFuzzer program (fuzz_<file>) from src, linking the libraries that follow, that
# runs briefly as a test on a corpus the target seeds itself.
function(fuzz_program src)
  get_filename_component(fname ${src} NAME_WE)
  add_executable(${fname} ${src})
  target_compile_options(${fname} PRIVATE -fsanitize=fuzzer)
  target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${fname} PRIVATE ${ARGN})
  engine_test_program(${fname})
  set(corpus ${CMAKE_BINARY_DIR}/corpus/${fname})
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${fname})
  file(MAKE_DIRECTORY ${corpus} ${work})
  # A finding, and whatever the target writes, stays in the target's own folder.
  add_test(NAME fuzz.${fname}
    COMMAND ${fname} -max_total_time=${SWA_FUZZ_SECONDS} -seed=${SWA_FUZZ_SEED} -rss_limit_mb=4096 -timeout=10
            -artifact_prefix=${work}/ ${corpus}
    WORKING_DIRECTORY ${work})
  set_property(TEST fuzz.${fname} PROPERTY ENVIRONMENT
    "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;TMPDIR=${work}")
endfunction()

# The map file beside a program (<name>.map), made after every link from the
# program's symbols and the linker's own map, which stays in the build tree.
function(engine_mapfile target)
  set(linkmap ${CMAKE_BINARY_DIR}/linkmaps/${target}.ld)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/linkmaps)
  target_link_options(${target} PRIVATE -Wl,-Map=${linkmap})
  add_dependencies(${target} datakit_cmd)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDATAKIT=$<TARGET_FILE:datakit_cmd>
      -DPROGRAM=$<TARGET_FILE:${target}> -DLINKMAP=${linkmap} -P ${PROJECT_SOURCE_DIR}/cmake/mapfile.cmake
    VERBATIM)
endfunction()
