# cmake -DSOURCE=... -DBUILD=... -DTOOLCHAIN=... -DTESTS=ON|OFF -DTARGET=... -DFILES=a,b -P CheckReproducible.cmake
# Builds TARGET once more, from the same sources into another folder (with or without the test
# programs), and compares the FILES it made there byte for byte with those of the build under test.
set(scratch ${BUILD}/reproduce-${TARGET})
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${scratch} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=MinSizeRel -DZAMBLO_TESTS=${TESTS}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${scratch} --target ${TARGET} -j 2
                    OUTPUT_QUIET RESULT_VARIABLE failed)
endif()
if(failed)
    message(FATAL_ERROR "the second build in ${scratch} failed")
endif()
string(REPLACE "," ";" FILES "${FILES}")
foreach(file ${FILES})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILD}/${file} ${scratch}/${file}
                    RESULT_VARIABLE differ)
    if(differ)
        file(SHA256 ${BUILD}/${file} first)
        file(SHA256 ${scratch}/${file} second)
        message(FATAL_ERROR "${file} differs between two builds of the same sources: ${first} and ${second}")
    endif()
    message(STATUS "${file}: the same bytes from both builds")
endforeach()
file(REMOVE_RECURSE ${scratch})
