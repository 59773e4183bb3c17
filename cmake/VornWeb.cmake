# The playground's interpreter: the core library and src/web, linked into
# vorn.js and vorn.wasm for the page's Web Worker (and for node, which runs
# the script tests against it). web/build.sh configures this with emcmake.
add_executable(vorn_web src/web/playground.cpp src/web/page_output.cpp)
target_link_libraries(vorn_web PRIVATE vorn_core)
set_target_properties(vorn_web PROPERTIES OUTPUT_NAME vorn SUFFIX .js)
target_link_options(vorn_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createVorn -sENVIRONMENT=worker,node
  -sEXPORTED_FUNCTIONS=_vorn_run,_vorn_keywords,_vorn_limits,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  # Scripts may hold much memory. The stack here is the one in the program's
  # memory, for the values whose address is taken; the engine's frames lie
  # on the browser's own stack (see kMaxNativeLevels).
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=32MB -sMAXIMUM_MEMORY=2GB -sTOTAL_STACK=16MB
  # No file system: scripts come from the page as bytes.
  -sFILESYSTEM=0)
