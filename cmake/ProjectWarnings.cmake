option(ZELTROVAN_WERROR "Treat compiler warnings as errors (on in CI)" OFF)

# One place for the compiler warnings, applied per target so that third-party code and
# generated Qt sources keep their own flags.
function(zeltrovan_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(ZELTROVAN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
