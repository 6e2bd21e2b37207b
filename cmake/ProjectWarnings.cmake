# One place for the compiler warnings and the sanitizer switch, applied per target so that
# third-party code and generated Qt sources keep their own flags.
function(zeltrovan_target_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
endfunction()
