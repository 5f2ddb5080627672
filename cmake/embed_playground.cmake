# Makes tarvok-playground.html: playground/playground.html with its style,
# the program (tarvok.js, the WebAssembly inlined) and the page's scripts
# put in place of @PLAYGROUND_CSS@, @TARVOK_JS@, @RUNNER_JS@ and
# @PLAYGROUND_JS@.
#
#   cmake -DPLAYGROUND_DIR=playground -DPROGRAM=tarvok.js -DOUTPUT=x.html -P embed_playground.cmake
file(READ "${PLAYGROUND_DIR}/playground.html" html)
file(READ "${PLAYGROUND_DIR}/playground.css" css)
file(READ "${PROGRAM}" program)
file(READ "${PLAYGROUND_DIR}/runner.js" runner)
file(READ "${PLAYGROUND_DIR}/playground.js" script)
foreach(part "css;</style" "program;</script" "runner;</script"
             "script;</script" "program;<!--" "runner;<!--" "script;<!--")
  list(GET part 0 name)
  list(GET part 1 closing)
  string(TOLOWER "${${name}}" lower)
  string(FIND "${lower}" "${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "embed_playground: the ${name} holds '${closing}', "
                        "which the browser would read as markup")
  endif()
endforeach()
foreach(marker @PLAYGROUND_CSS@ @TARVOK_JS@ @RUNNER_JS@ @PLAYGROUND_JS@)
  string(FIND "${html}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "embed_playground: playground.html lacks ${marker}")
  endif()
endforeach()
# The markers are replaced one at a time, each by text the others cannot
# be found in (a script holding "@RUNNER_JS@" would be replaced again).
string(FIND "${html}" "@PLAYGROUND_CSS@" at)
string(SUBSTRING "${html}" 0 ${at} head)
math(EXPR at "${at} + 16")
string(SUBSTRING "${html}" ${at} -1 html)
set(out "${head}${css}")
foreach(pair "@TARVOK_JS@;program" "@RUNNER_JS@;runner"
             "@PLAYGROUND_JS@;script")
  list(GET pair 0 marker)
  list(GET pair 1 name)
  string(FIND "${html}" "${marker}" at)
  string(SUBSTRING "${html}" 0 ${at} head)
  string(LENGTH "${marker}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${html}" ${at} -1 html)
  string(APPEND out "${head}${${name}}")
endforeach()
string(APPEND out "${html}")
file(WRITE "${OUTPUT}" "${out}")
