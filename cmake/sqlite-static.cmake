# SQLite compiled into the program, for Windows: the amalgamation that
# tools/sqlite-source.sh makes from Debian's source of the host's SQLite (the
# version the Linux build links), in the cache the script names.
if(NOT PALVANE_SQLITE_SOURCE)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/sqlite-source.sh --path
                  OUTPUT_VARIABLE palvane_sqlite_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(PALVANE_SQLITE_SOURCE "${palvane_sqlite_path}" CACHE PATH
      "SQLite's amalgamation (tools/sqlite-source.sh)")
endif()
if(NOT EXISTS "${PALVANE_SQLITE_SOURCE}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${PALVANE_SQLITE_SOURCE}: run tools/sqlite-source.sh")
endif()
add_library(palvane_sqlite3 STATIC "${PALVANE_SQLITE_SOURCE}/sqlite3.c")
target_include_directories(palvane_sqlite3 SYSTEM PUBLIC "${PALVANE_SQLITE_SOURCE}")
# Threads may share it; no extensions loaded from files; double quotes only
# for names; no memory statistics or shared cache, which nothing here uses.
target_compile_definitions(palvane_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE)
# Its own code, not this program's: its warnings are not ours to mend.
target_compile_options(palvane_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS palvane_sqlite3)
