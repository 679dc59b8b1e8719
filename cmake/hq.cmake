# Helpers shared by every folder's CMakeLists.txt.

# hq_library(<target> DEPS <targets...> [INTERNAL <folders...>]): one static library per
# source folder, made of every .cpp in it and in its INTERNAL subfolders (the parts no
# other library includes). Dependencies only point down the layer list.
function(hq_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;INTERNAL" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${ARG_INTERNAL})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(sources)
  set(headers)
  foreach(dir ${dirs})
    file(GLOB s CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB h CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND sources ${s})
    list(APPEND headers ${h})
  endforeach()
  add_library(${target} STATIC ${sources} ${headers})
  # moc looks at the folder again when a header is added or changed; without this an
  # incremental build can miss the Q_OBJECT of a new header.
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  # One precompiled header serves every library: the first one (hq_xbase) makes it, the others
  # use it. Each library making its own copy cost about 120 MB of build tree a library.
  if(target STREQUAL "hq_xbase")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/pch.h)
  else()
    target_precompile_headers(${target} REUSE_FROM hq_xbase)
  endif()
endfunction()

# hq_test(<name> SOURCES <files...> DEPS <targets...>): one Qt Test executable,
# registered with CTest; widgets run on the offscreen platform.
function(hq_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test hq_fixtures ${ARG_DEPS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HQ_TEST_HELPER=$<TARGET_FILE:${name}>"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# hq_bench(<name> SOURCES <files...> DEPS <targets...>): built with everything,
# run only on demand (make bench).
# hq_bench(<name> SOURCES <files...> [FLOORS <files...>] DEPS <targets...>): a benchmark
# program. Its FLOORS (the *_floor.cpp files) build on their own against the raw kit of bench/,
# sqlite3, libpq and Qt only, so that a floor cannot include the project's code
# (scripts/check-floors says the same of every floor file).
function(hq_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;FLOORS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # The benchmarks' shared timing helpers (bench_timing.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(ARG_FLOORS)
    add_library(${name}_floors OBJECT ${ARG_FLOORS})
    target_link_libraries(${name}_floors PRIVATE SQLite::SQLite3 PostgreSQL::PostgreSQL Qt6::Gui)
    target_include_directories(${name}_floors PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${name}_floors SQLite::SQLite3 PostgreSQL::PostgreSQL Qt6::Gui)
  endif()
endfunction()

# hq_bench_floor(<name> SOURCES <files...> DEPS <targets...>): a program that a benchmark
# starts as its floor; it lies in bench/floors/, so that `make bench` does not run it alone.
function(hq_bench_floor name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
endfunction()

# hq_needs_pg(<test>): the test also runs against the PostgreSQL server that the test run
# starts itself (fixture pg_server, tests/CMakeLists.txt); HQ_PG_SERVER names the file
# holding the server's socket folder.
function(hq_needs_pg name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED pg_server)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "HQ_PG_SERVER=${HQ_PG_STATE}")
endfunction()

# hq_needs_mysql(<test>): the test uses the MariaDB server that the test run starts itself
# (fixture mysql_server, tests/CMakeLists.txt); HQ_MYSQL_SERVER names the file holding the
# server's folder and port.
function(hq_needs_mysql name)
  set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED mysql_server)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "HQ_MYSQL_SERVER=${HQ_MYSQL_STATE}")
endfunction()

# hq_test_on_server(<test>): the test runs a second time as <test>_pg, with
# HQ_TEST_STORE=postgresql, against the run's PostgreSQL server: the installations it
# makes keep their data there (tests/fixtures/test_store.h).
function(hq_test_on_server name)
  add_test(NAME ${name}_pg COMMAND ${name})
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HQ_TEST_HELPER=$<TARGET_FILE:${name}>;HQ_TEST_STORE=postgresql"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  hq_needs_pg(${name}_pg)
endfunction()

