# Post-build step: the program's map file beside it, for the crash dump's names.
# Called with NM, DATAKIT, PROGRAM and LINKMAP set.
get_filename_component(dir "${PROGRAM}" DIRECTORY)
get_filename_component(stem "${PROGRAM}" NAME_WE)
set(listing "${LINKMAP}.nm")
execute_process(COMMAND "${NM}" -C -n --defined-only "${PROGRAM}"
  OUTPUT_FILE "${listing}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
  "${DATAKIT}" mapfile "${listing}" "${LINKMAP}" "${dir}/${stem}.map" RESULT_VARIABLE rc)
file(REMOVE "${listing}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the map file of ${PROGRAM} was not written")
endif()
