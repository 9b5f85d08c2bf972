# cmake -DBUILD=<build folder> -P CheckLabels.cmake: every test of the build's suite has a label
# of what it tests (tests/labels.cmake); the ones that have none are named.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N -L "^unlabelled$" WORKING_DIRECTORY ${BUILD}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ctest -N failed in ${BUILD}:\n${listing}")
endif()
if(NOT listing MATCHES "Total Tests: 0")
    message(FATAL_ERROR "tests without a label (add them to tests/labels.cmake):\n${listing}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${BUILD} OUTPUT_VARIABLE all)
string(REGEX MATCH "Total Tests: [0-9]+" total "${all}")
message(STATUS "every test has a label (${total})")
