# Warnings are errors where CI runs (it sets CI in the environment), and only warnings for users.
if(DEFINED ENV{CI})
    set(zeltrovan_werror_default ON)
else()
    set(zeltrovan_werror_default OFF)
endif()
option(ZELTROVAN_WERROR "Treat compiler warnings as errors" ${zeltrovan_werror_default})

# One place for the compiler warnings, applied per target so that third-party code and
# generated Qt sources keep their own flags.
function(zeltrovan_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # GCC 12 at -O3 reports overlapping copies inside std::string's own inlined code
        # (its bug 105651); GCC 13 no longer does.
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(ZELTROVAN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
