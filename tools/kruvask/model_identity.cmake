# Writes OUTPUT, the model's identity as the build makes it: a hash of its
# source (every .cpp and .h file of SOURCE_DIR, line ends aside; of all of
# them and of each one) and of the compile flags that can change its
# arithmetic, as COMMANDS_FILE (the build's compile_commands.json) gives them
# for each object of TARGET. CMakeLists.txt runs it whenever one of them
# changes, so that a program holds the identity of what it was built from,
# not of the files on disk when it runs.
#
#   cmake -DSOURCE_DIR=<dir> -DCOMMANDS_FILE=<file> -DTARGET=<target> -DOUTPUT=<file.cpp> -P model_identity.cmake

file(GLOB files "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT files)
set(listing "")
set(entries "")
foreach(path IN LISTS files)
  file(READ "${path}" content)
  string(REPLACE "\r" "" content "${content}")
  string(SHA256 hash "${content}")
  get_filename_component(name "${path}" NAME)
  string(APPEND listing "${name} ${hash}\n")
  string(SUBSTRING "${hash}" 0 16 hash)
  string(TOUPPER "${hash}" hash)
  string(APPEND entries "      {\"${name}\", \"${hash}\"},\n")
endforeach()
string(SHA256 source "${listing}")
string(SUBSTRING "${source}" 0 16 source)
string(TOUPPER "${source}" source)

# The flags that may round differently or reorder the arithmetic: contraction
# into fused multiply-adds, the fast-math family, excess precision, the x87
# unit. Optimisation levels, warnings, sanitizers and the like leave every
# result as it is, so that each build of the same source has one identity.
function(arithmetic_flags command out)
  string(REGEX REPLACE "[ \t\r\n]+" ";" given "${command}")
  set(arithmetic "")
  foreach(flag IN LISTS given)
    if(flag MATCHES "^-(Ofast|mfpmath=.*|m32|mx32|m80387|mno-80387|mno-sse.*|mdaz-ftz|mno-daz-ftz)$"
       OR flag MATCHES "^-f(no-)?(fast-math|unsafe-math-optimizations|associative-math|reciprocal-math|signed-zeros|finite-math-only|trapping-math|rounding-math|cx-limited-range|cx-fortran-rules|approx-func|honor-infinities|honor-nans|float-store)$"
       OR flag MATCHES "^-f(fp-|excess-precision|denormal-fp-math|complex-arithmetic)")
      list(APPEND arithmetic "${flag}")
    endif()
  endforeach()
  list(JOIN arithmetic " " arithmetic)
  set(${out} "${arithmetic}" PARENT_SCOPE)
endfunction()

# Each object of the target by its compile command; a flag set on one source
# file shows in that file's command alone.
file(READ "${COMMANDS_FILE}" commands)
string(JSON count LENGTH "${commands}")
set(objects "")
set(common "")
set(differ FALSE)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON command GET "${commands}" ${i} command)
    # The object: its own entry where the generator writes one, else the
    # command's -o.
    string(JSON object ERROR_VARIABLE none GET "${commands}" ${i} output)
    if(none AND command MATCHES "[ \t]-o[ \t]+([^ \t]+)")
      set(object "${CMAKE_MATCH_1}")
    endif()
    string(REPLACE "\\" "/" object "${object}")
    if(NOT object MATCHES "(^|/)${TARGET}\\.dir/")
      continue()
    endif()
    string(JSON compiled GET "${commands}" ${i} file)
    get_filename_component(name "${compiled}" NAME)
    arithmetic_flags("${command}" flags)
    if(objects AND NOT flags STREQUAL common)
      set(differ TRUE)
    endif()
    set(common "${flags}")
    list(APPEND objects "${name}: ${flags}")
  endforeach()
endif()
if(NOT objects)
  message(FATAL_ERROR "${COMMANDS_FILE} holds no compile command of ${TARGET}")
endif()
# The flags themselves when every object has the same, else each object's.
if(differ)
  list(SORT objects)
  list(JOIN objects "; " arithmetic)
else()
  set(arithmetic "${common}")
endif()
string(SHA256 flags "${arithmetic}")
string(SUBSTRING "${flags}" 0 16 flags)
string(TOUPPER "${flags}" flags)

set(text "// Made by model_identity.cmake when the model is built; not to be edited.
#include \"national.h\"

namespace kruvask::national {

const char* builtModelSource() { return \"${source}\"; }
const std::vector<BuiltFile>& builtModelFiles() {
  static const std::vector<BuiltFile> files{
${entries}  };
  return files;
}
const char* builtModelFlags() { return \"${flags}\"; }
const char* builtModelFlagsText() { return \"${arithmetic}\"; }

}  // namespace kruvask::national
")
# Written only when it changes, so that nothing is compiled again for nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
