# Embeds the Windows application manifest into a program.
enable_language(RC)
set(VERUVIZAVER_MANIFEST_RC ${CMAKE_BINARY_DIR}/app_manifest.rc)
file(CONFIGURE OUTPUT ${VERUVIZAVER_MANIFEST_RC}
     CONTENT "1 24 \"${CMAKE_CURRENT_LIST_DIR}/app.manifest\"\n")
function(veruvizaver_add_manifest target)
  target_sources(${target} PRIVATE ${VERUVIZAVER_MANIFEST_RC})
endfunction()
