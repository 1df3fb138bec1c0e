# Moves a program's line tables into the section .gnu_debugdata of the same
# file, compressed with xz (the "MiniDebugInfo" layout that libbacktrace and
# gdb read): `strip` leaves that section in place, so call traces of a
# stripped program still name its functions, files and lines. The program
# keeps its own symbol table for profilers and debuggers until stripped.
#   cmake -DPROGRAM=FILE -DOBJCOPY=objcopy -DXZ=xz -P EmbedDebugInfo.cmake
foreach(var PROGRAM OBJCOPY XZ)
  if(NOT ${var})
    message(FATAL_ERROR "EmbedDebugInfo.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${err}")
  endif()
endfunction()

set(work "${PROGRAM}.debugdata")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
# Symbols and debug sections only: code and data become empty sections.
run(${OBJCOPY} --only-keep-debug --remove-section .comment --remove-section .gnu_debugdata
    "${PROGRAM}" "${work}/debug")
run(${XZ} --force --threads=1 "${work}/debug")
run(${OBJCOPY} --strip-debug --remove-section .gnu_debugdata
    --add-section ".gnu_debugdata=${work}/debug.xz" "${PROGRAM}")
file(REMOVE_RECURSE "${work}")
