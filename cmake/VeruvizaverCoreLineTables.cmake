# veruvizaver_core_embed_line_tables(TARGET): after each link of the program
# TARGET, its line tables move into its section .gnu_debugdata, compressed
# with xz (EmbedDebugInfo.cmake). Call traces keep their functions, files
# and lines, `strip` leaves the section in place, and a program on the
# static framework shrinks to a third of its size; each link takes longer
# by the time xz needs. Needs objcopy and xz; not for Windows programs,
# whose call traces read the DWARF sections themselves. The build and the
# installed package both use this file.
include_guard(GLOBAL)
set(VERUVIZAVER_CORE_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedDebugInfo.cmake"
    CACHE INTERNAL "The script that embeds a program's line tables")

function(veruvizaver_core_embed_line_tables target)
  if(WIN32)
    message(FATAL_ERROR "veruvizaver_core_embed_line_tables: ELF programs only")
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "veruvizaver_core_embed_line_tables: no objcopy (CMAKE_OBJCOPY)")
  endif()
  find_program(VERUVIZAVER_CORE_XZ xz REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DOBJCOPY=${CMAKE_OBJCOPY}
            -DXZ=${VERUVIZAVER_CORE_XZ} -P ${VERUVIZAVER_CORE_EMBED_SCRIPT}
    VERBATIM)
endfunction()
