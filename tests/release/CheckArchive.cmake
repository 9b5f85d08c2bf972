# cmake -DARCHIVE=<zip> -P CheckArchive.cmake: the release archive holds the program, the
# guide in Russian, the readme in English, the licence and the third-party notices, and
# nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ARCHIVE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read ${ARCHIVE}")
endif()
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
list(SORT entries)
if(NOT entries STREQUAL "LICENSE.txt;README.txt;THIRD-PARTY-NOTICES.txt;readme-ru.txt;zamblo.exe")
    message(FATAL_ERROR "${ARCHIVE} holds: ${entries}")
endif()
message(STATUS "${ARCHIVE}: ${entries}")
