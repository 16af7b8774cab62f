# ZELMORA_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# (the `asan` preset). Any finding ends the program with an error, so a test with a finding
# fails. Leak reports from the system libraries below us are suppressed (cmake/lsan.supp).
option(ZELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ZELMORA_SANITIZE)
    set(ZELMORA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${ZELMORA_SANITIZE_FLAGS})
    add_link_options(${ZELMORA_SANITIZE_FLAGS})
    set(ZELMORA_SANITIZE_ENV
        "ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()
