# Our own targets build with strict warnings; third-party headers come in as system includes.
function(zelmora_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
    # GCC's sanitizer instrumentation makes -Wmaybe-uninitialized report false positives (its
    # manual says so); the regular build keeps the warning.
    if(ZELMORA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()
