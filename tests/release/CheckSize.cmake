# cmake -DEXE=zamblo.exe -DLIMIT_KIB=N -P CheckSize.cmake: the product keeps to its size budget.
file(SIZE ${EXE} size)
math(EXPR kib "(${size} + 1023) / 1024")
math(EXPR limit "${LIMIT_KIB} * 1024")
if(size GREATER limit)
    message(FATAL_ERROR "${EXE} is ${size} bytes (${kib} KiB), over its budget of ${LIMIT_KIB} KiB")
endif()
message(STATUS "${EXE}: ${size} bytes (${kib} KiB) of ${LIMIT_KIB} KiB")
