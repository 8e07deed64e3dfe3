# cmake -DOUTPUT=file.cpp -DFILES="name=path;name=path" -P EmbedFiles.cmake
# Writes a C++ source with each file's bytes and FindConsoleAsset() over them.
set(body "")
set(table "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" eq)
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "constexpr char kFile${index}[] = {${bytes} 0};\n")
  if(name MATCHES "\\.html$")
    set(type "text/html; charset=utf-8")
  elseif(name MATCHES "\\.css$")
    set(type "text/css; charset=utf-8")
  elseif(name MATCHES "\\.js$")
    set(type "text/javascript; charset=utf-8")
  else()
    set(type "application/octet-stream")
  endif()
  string(APPEND table "    {\"${name}\", \"${type}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the console's files; do not edit.
#include \"server/ConsoleAssets.h\"

#include <iterator>

namespace server {
namespace {
${body}
const ConsoleAsset kAssets[] = {
${table}};
}  // namespace

const ConsoleAsset* FindConsoleAsset(std::string_view path) {
    for (const auto& asset : kAssets)
        if (asset.Path == path) return &asset;
    return nullptr;
}

}  // namespace server
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
