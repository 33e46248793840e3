# Runs the program with the dynamic loader's file trace and fails when the
# capture library or the real-camera module was loaded. EXE, ARGS (a ","-list).
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files ${EXE} ${ARGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE trace TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} ${ARGS} failed (${rc}):\n${out}")
endif()
if(NOT trace MATCHES "file=libQt5Core")
  message(FATAL_ERROR "no loader trace: the check would see nothing")
endif()
foreach(absent libopencv_videoio zorvat_opencvcapture)
  if(trace MATCHES "file=[^ ]*${absent}")
    message(FATAL_ERROR "${absent} was loaded")
  endif()
endforeach()
