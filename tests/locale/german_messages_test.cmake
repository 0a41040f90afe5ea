# Runs a test program with the system's messages in German (de_DE.UTF-8): a test that expects
# the system's reason for a failed file operation written out in English fails here, as it
# fails on every machine set to another language.
#
#   cmake -DPROGRAM=<test program> -P german_messages_test.cmake
set(german LC_ALL=de_DE.UTF-8 LANGUAGE=de)
# Without the locale or the C library's German texts every reason stays English and the run
# would prove nothing: cat's reason for a missing file shows which texts the system gives.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${german} cat "${CMAKE_CURRENT_LIST_DIR}/no such file"
  OUTPUT_QUIET ERROR_VARIABLE reason)
if(reason MATCHES "No such file or directory")
  message(FATAL_ERROR "The system gives its messages in English under de_DE.UTF-8 (${reason}): the locale "
                      "or the C library's German texts are missing. scripts/install-deps installs both.")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${german} "${PROGRAM}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} fails with the system's messages in German.")
endif()
