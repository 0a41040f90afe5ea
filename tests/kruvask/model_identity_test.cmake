# The model's identity holds the arithmetic flags of each of its objects as
# the build's compile commands give them: a flag set on one source file
# changes it, one of another target's object does not.
#
#   cmake -DSOURCE_DIR=<tools/kruvask> -DWORK_DIR=<scratch folder> -P model_identity_test.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# A compile_commands.json with the model's objects built with `extra` on
# model.cpp, and the program's main.cpp with `other`; the object is named by
# its command's -o, or by its own entry as some generators write it.
function(identity name extra other out)
  set(entries "")
  foreach(source model.cpp files.cpp csv_table.cpp national.cpp)
    set(flags "-O2 -g -Wall -ffp-contract=off -fno-math-errno")
    if(source STREQUAL "model.cpp")
      string(APPEND flags " ${extra}")
    endif()
    string(APPEND entries "{\"directory\": \"${WORK_DIR}\", \"command\": \"/usr/bin/c++ ${flags} "
      "-o tools/kruvask/CMakeFiles/kruvask_model.dir/${source}.o -c ${SOURCE_DIR}/${source}\", "
      "\"file\": \"${SOURCE_DIR}/${source}\"},\n")
  endforeach()
  string(APPEND entries "{\"directory\": \"${WORK_DIR}\", \"command\": \"/usr/bin/c++ -O2 ${other} "
    "-o tools/kruvask/CMakeFiles/kruvask.dir/main.cpp.o -c ${SOURCE_DIR}/main.cpp\", "
    "\"file\": \"${SOURCE_DIR}/main.cpp\", \"output\": \"tools/kruvask/CMakeFiles/kruvask.dir/main.cpp.o\"}")
  file(WRITE "${WORK_DIR}/${name}.json" "[\n${entries}\n]\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DCOMMANDS_FILE=${WORK_DIR}/${name}.json"
    -DTARGET=kruvask_model "-DOUTPUT=${WORK_DIR}/${name}.cpp" -P "${SOURCE_DIR}/model_identity.cmake"
    RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "${name}: the identity was not made: ${error}")
  endif()
  file(STRINGS "${WORK_DIR}/${name}.cpp" source REGEX "builtModelSource")
  if(NOT source MATCHES "return \"[0-9A-F]+\"")
    message(FATAL_ERROR "${name}: the source's identity is not its hash: ${source}")
  endif()
  file(STRINGS "${WORK_DIR}/${name}.cpp" lines REGEX "builtModelFlags")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

identity(plain "" "" plain)
identity(fused "-ffp-contract=fast" "" fused)
identity(program "" "-ffast-math" program)
if(NOT plain MATCHES "\"-ffp-contract=off\"")
  message(FATAL_ERROR "the shared flags are not the identity's text: ${plain}")
endif()
if(fused STREQUAL plain)
  message(FATAL_ERROR "-ffp-contract=fast on model.cpp leaves the identity as it was: ${fused}")
endif()
if(NOT fused MATCHES "model\\.cpp: -ffp-contract=off -ffp-contract=fast")
  message(FATAL_ERROR "the identity does not name model.cpp's flags: ${fused}")
endif()
if(NOT program STREQUAL plain)
  message(FATAL_ERROR "a flag of another target's object changed the identity: ${program}")
endif()

# Without a compile command of the model there is no identity.
file(WRITE "${WORK_DIR}/none.json" "[]\n")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${SOURCE_DIR}" "-DCOMMANDS_FILE=${WORK_DIR}/none.json"
  -DTARGET=kruvask_model "-DOUTPUT=${WORK_DIR}/none.cpp" -P "${SOURCE_DIR}/model_identity.cmake"
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
if(NOT failed OR EXISTS "${WORK_DIR}/none.cpp")
  message(FATAL_ERROR "an identity was made without the model's compile commands")
endif()
