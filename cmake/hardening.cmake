# The hardening Debian builds its packages with (dpkg-buildflags, hardening=+all): stack
# protector and clash protection, control-flow protection where the target has it, fortified libc
# calls, format checks, position-independent executables, full RELRO with immediate binding.
option(QUELLON_HARDENING "Build with Debian's hardening flags" ON)
if(NOT QUELLON_HARDENING)
    return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUELLON_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
        add_compile_options(${flag})
    endif()
endforeach()
# FORTIFY works only on optimised code; a sanitizer checks the same calls itself.
if(NOT QUELLON_SANITIZE)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
