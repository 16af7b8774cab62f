# Our own targets build with strict warnings; third-party headers come in as system includes.
function(zelmora_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
