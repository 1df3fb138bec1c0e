# The sample payload: a few MB of real files (this project's sources and
# README, the system's licence texts and a few of its programs) packed by
# veruvizaver-pack into .veruvizaver/_halvern beside the built veruvizaver,
# so that `veruvizaver extract DIR` installs something.
set(sample_dir ${CMAKE_CURRENT_BINARY_DIR}/.veruvizaver/_halvern)
set(sample_toc ${CMAKE_CURRENT_BINARY_DIR}/sample_payload.json)

set(sample_files)
set(sample_entries)
macro(sample_add file dir)
  list(APPEND sample_files "${file}")
  list(APPEND sample_entries "    [\"${file}\", \"${dir}\"]")
endmacro()

sample_add(${PROJECT_SOURCE_DIR}/README.md "doc")
file(GLOB_RECURSE sample_sources RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.hpp ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(SORT sample_sources)
foreach(rel IN LISTS sample_sources)
  get_filename_component(dir "${rel}" DIRECTORY)
  sample_add(${PROJECT_SOURCE_DIR}/${rel} "${dir}")
endforeach()
file(GLOB sample_licences /usr/share/common-licenses/*)
foreach(file IN LISTS sample_licences)
  if(NOT IS_DIRECTORY "${file}")
    sample_add(${file} "doc/licenses")
  endif()
endforeach()
foreach(file /usr/bin/xz /usr/bin/xxhsum /usr/bin/bsdtar)
  if(EXISTS "${file}")
    sample_add(${file} "bin")
  endif()
endforeach()
foreach(name liblzma.so.5 libarchive.so.13 libxxhash.so.0 libzstd.so.1 libcrypto.so.3)
  file(GLOB found /usr/lib/*/${name})
  list(SORT found)
  if(found)
    list(GET found 0 file)
    file(REAL_PATH "${file}" real)
    sample_add(${real} "lib")
  endif()
endforeach()

string(JOIN ",\n" sample_json ${sample_entries})
file(GENERATE OUTPUT ${sample_toc} CONTENT "[\n${sample_json}\n]\n")

add_custom_command(
  OUTPUT ${sample_dir}/manifest.json
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sample_dir}
  COMMAND veruvizaver-pack -q ${sample_toc} ${sample_dir} --app-name Tessel --version 1.0 --patch sample
  DEPENDS veruvizaver-pack ${sample_toc} ${sample_files}
  COMMENT "Packing the sample payload into ${sample_dir}"
  VERBATIM)
add_custom_target(sample_payload ALL DEPENDS ${sample_dir}/manifest.json)
