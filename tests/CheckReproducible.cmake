# cmake -DSOURCE=... -DBUILD=... -DTOOLCHAIN=... -DARCHIVE=... -P CheckReproducible.cmake
# Builds the product and its archive once more, from the same sources into another folder,
# and compares both byte for byte with those of the build under test.
set(scratch ${BUILD}/reproduce)
file(REMOVE_RECURSE ${scratch})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${scratch} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
                        -DCMAKE_BUILD_TYPE=MinSizeRel -DZAMBLO_TESTS=OFF
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${scratch} --target release -j 2
                    OUTPUT_QUIET RESULT_VARIABLE failed)
endif()
if(failed)
    message(FATAL_ERROR "the second build in ${scratch} failed")
endif()
get_filename_component(name ${ARCHIVE} NAME)
foreach(file zamblo.exe ${name})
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
