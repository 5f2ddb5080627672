# The playground: the program built by emscripten into tarvok.js (the
# WebAssembly inlined, -sSINGLE_FILE=1), and that script put into one page,
# tarvok-playground.html, with the page's own style and script
# (playground/). Included by CMakeLists.txt in an emscripten build only.
#
# tarvok.js is a factory (-sMODULARIZE): each run of the program is an
# instance of its own, started by callMain, its exit status reported, its
# standard streams and files given by the caller (playground/runner.js).
# It runs in a browser and under node, where the tests run it.
target_link_options(tarvok PRIVATE
  -sSINGLE_FILE=1
  -sMODULARIZE=1
  -sEXPORT_NAME=tarvokModule
  -sENVIRONMENT=web,node
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=2GB
  -sTOTAL_STACK=${TARVOK_WASM_STACK_BYTES}
  -sDYNAMIC_EXECUTION=0
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']")
set_target_properties(tarvok PROPERTIES SUFFIX ".js")

set(TARVOK_PLAYGROUND_FILES playground/playground.html
                            playground/playground.css
                            playground/playground.js
                            playground/runner.js)
set(TARVOK_PLAYGROUND ${CMAKE_CURRENT_BINARY_DIR}/tarvok-playground.html)
add_custom_command(
  OUTPUT ${TARVOK_PLAYGROUND}
  COMMAND ${CMAKE_COMMAND}
          -DPLAYGROUND_DIR=${CMAKE_CURRENT_SOURCE_DIR}/playground
          -DPROGRAM=$<TARGET_FILE:tarvok>
          -DOUTPUT=${TARVOK_PLAYGROUND}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/embed_playground.cmake
  DEPENDS tarvok ${TARVOK_PLAYGROUND_FILES} cmake/embed_playground.cmake
  COMMENT "Making the playground, tarvok-playground.html"
  VERBATIM)
add_custom_target(tarvok_playground ALL DEPENDS ${TARVOK_PLAYGROUND})
install(FILES ${TARVOK_PLAYGROUND} DESTINATION ${CMAKE_INSTALL_DOCDIR})
