# The shipped programs get the hardening that Debian's own packages get: fortified libc calls,
# a stack protector, position-independent executables and relocations resolved and made
# read-only at start. A sanitizer build leaves it out: its instrumentation replaces these checks
# and conflicts with the fortified calls. Fortified calls need an optimised build.
if(NOT ZELMORA_SANITIZE)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES CXX)
    add_compile_options(-fstack-protector-strong
        "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
