# Writes OUTPUT, the model's identity as the build makes it: a hash of its
# source (every .cpp and .h file of SOURCE_DIR, line ends aside; of all of
# them and of each one) and the
# compile flags of FLAGS_FILE that can change its arithmetic. CMakeLists.txt
# runs it whenever one of them changes, so that a program holds the identity
# of what it was built from, not of the files on disk when it runs.
#
#   cmake -DSOURCE_DIR=<dir> -DFLAGS_FILE=<file> -DOUTPUT=<file.cpp> -P model_identity.cmake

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
file(READ "${FLAGS_FILE}" given)
string(REGEX REPLACE "[ \t\r\n]+" ";" given "${given}")
set(arithmetic "")
foreach(flag IN LISTS given)
  if(flag MATCHES "^-(Ofast|mfpmath=.*|m32|mx32|m80387|mno-80387|mno-sse.*|mdaz-ftz|mno-daz-ftz)$"
     OR flag MATCHES "^-f(no-)?(fast-math|unsafe-math-optimizations|associative-math|reciprocal-math|signed-zeros|finite-math-only|trapping-math|rounding-math|cx-limited-range|cx-fortran-rules|approx-func|honor-infinities|honor-nans|float-store)$"
     OR flag MATCHES "^-f(fp-|excess-precision|denormal-fp-math|complex-arithmetic)")
    list(APPEND arithmetic "${flag}")
  endif()
endforeach()
list(JOIN arithmetic " " arithmetic)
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
