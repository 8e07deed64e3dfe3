# The operator console: its browser files built into the server, its JSON API and
# its stores (SQLite, PostgreSQL). The charting library comes from npm (scripts/deps.sh).
set(console_web ${PROJECT_SOURCE_DIR}/console/web)
set(console_chart ${PROJECT_SOURCE_DIR}/console/node_modules/chart.js/dist/chart.umd.js)
if(NOT EXISTS ${console_chart})
  message(FATAL_ERROR "The console's charting library is missing: run scripts/deps.sh")
endif()
set(console_files "")
set(console_deps "")
foreach(name index.html values.html analytics.html leaderboards.html players.html
             console.css common.js signin.js values.js analytics.js leaderboards.js players.js)
  list(APPEND console_files "${name}=${console_web}/${name}")
  list(APPEND console_deps ${console_web}/${name})
endforeach()
list(APPEND console_files "vendor/chart.umd.js=${console_chart}")
list(APPEND console_deps ${console_chart})
set(console_assets_cpp ${CMAKE_CURRENT_BINARY_DIR}/ConsoleAssets.cpp)
add_custom_command(
  OUTPUT ${console_assets_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${console_assets_cpp} "-DFILES=${console_files}"
          -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
  DEPENDS ${console_deps} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
  COMMENT "Building the console's files into the server"
  VERBATIM)

add_library(vantorel_console STATIC
  ConsolePostgresStore.cpp
  ConsoleRemoteValues.cpp
  ConsoleService.cpp
  ConsoleSqliteStore.cpp
  ${console_assets_cpp}
)
target_include_directories(vantorel_console PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vantorel_console
  PUBLIC vantorel_server_core nlohmann_json::nlohmann_json
  PRIVATE vantorel_server_postgres SQLite::SQLite3 OpenSSL::Crypto)

# The console on the API server's routes.
add_library(vantorel_console_http STATIC ConsoleHttp.cpp)
target_link_libraries(vantorel_console_http PUBLIC vantorel_console vantorel_server_http)
