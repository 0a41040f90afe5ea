// KRUVASK_V2: command-line front of the groundwater model.
//   KRUVASK_V2.EXE 0 <constituent input file> <run folder> <constituent name>
// Writes the result file beside the input file and exits 0; on bad or missing
// input it writes a message to standard error and exits non-zero.
#include <cstdio>
#include <exception>
#include <string>

#include "files.h"

int main(int argc, char** argv) {
  // Before anything can fail: a failed run, whatever its cause, must not leave
  // an earlier result of its input for a reader to take as its own.
  if (argc >= 3 && argv[2][0] != '\0') kruvask::removeEarlierResults(argv[2]);
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr,
                 "KRUVASK_V2: usage: KRUVASK_V2.EXE 0 <input file> <run folder> [<constituent name>]\n");
    return 1;
  }
  if (std::string(argv[1]) != "0") {
    std::fprintf(stderr, "KRUVASK_V2: the first argument must be 0, not \"%s\"\n", argv[1]);
    return 1;
  }
  if (argv[2][0] == '\0' || argv[3][0] == '\0') {
    std::fprintf(stderr, "KRUVASK_V2: the %s is empty\n", argv[2][0] == '\0' ? "input file path" : "run folder path");
    return 1;
  }
  try {
    kruvask::runFiles(argv[2], argv[3], argc == 5 ? argv[4] : "");
  } catch (const kruvask::InputError& e) {
    std::fprintf(stderr, "KRUVASK_V2: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRUVASK_V2: %s\n", e.what());
    return 3;
  }
  return 0;
}
