# Makes the C++ source that holds the page --html writes, from the files
# under src/outputs/page/: page.html with page.css and page.js put in place of
# @PAGE_CSS@ and @PAGE_JS@, cut in two at @PAGE_DATA@, where the program
# writes the tree's data. Each half is a char array of hex bytes, which
# any compiler takes at any length.
#
#   cmake -DPAGE_DIR=src/outputs/page -DOUTPUT=page_template.cpp -P embed_page.cmake
file(READ "${PAGE_DIR}/page.html" html)
file(READ "${PAGE_DIR}/page.css" css)
file(READ "${PAGE_DIR}/page.js" js)
foreach(marker @PAGE_CSS@ @PAGE_JS@ @PAGE_DATA@)
  string(FIND "${html}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "embed_page: ${PAGE_DIR}/page.html lacks ${marker}")
  endif()
endforeach()
# Nothing in the style or the script may end its element early.
foreach(part "css;</style" "js;</script" "js;<!--")
  list(GET part 0 name)
  list(GET part 1 closing)
  string(TOLOWER "${${name}}" lower)
  string(FIND "${lower}" "${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "embed_page: page.${name} holds '${closing}', which "
                        "the browser would read as markup")
  endif()
endforeach()
string(REPLACE "@PAGE_CSS@" "${css}" html "${html}")
string(REPLACE "@PAGE_JS@" "${js}" html "${html}")
string(FIND "${html}" "@PAGE_DATA@" at)
string(SUBSTRING "${html}" 0 ${at} head)
math(EXPR rest "${at} + 11")
string(SUBSTRING "${html}" ${rest} -1 tail)

function(hex_array name text out)
  file(WRITE "${OUTPUT}.part" "${text}")
  file(READ "${OUTPUT}.part" hex HEX)
  file(REMOVE "${OUTPUT}.part")
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
                       "\\1\n" hex "${hex}")
  set(${out} "extern const char ${name}[];\nconst char ${name}[] = {\n${hex}0x00};\nextern const std::size_t ${name}Size;\nconst std::size_t ${name}Size = ${bytes};\n" PARENT_SCOPE)
endfunction()
hex_array(pageHead "${head}" head_array)
hex_array(pageTail "${tail}" tail_array)
file(WRITE "${OUTPUT}.new"
     "// Made by cmake/embed_page.cmake from src/outputs/page/: do not edit.\n"
     "#include <cstddef>\n\n${head_array}\n${tail_array}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
