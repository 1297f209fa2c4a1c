# quellon_program_path(TARGET DEFINE PROGRAM): DEFINE names PROGRAM's path relative to TARGET's
# folder (tests/e2e/builtprogram.h finds it): a build folder's absolute path in a compile line
# would make every clone miss the compiler cache.
function(quellon_program_path target define program)
    target_compile_definitions(${target} PRIVATE
        ${define}="$<PATH:RELATIVE_PATH,$<TARGET_FILE:${program}>,$<TARGET_FILE_DIR:${target}>>")
endfunction()
