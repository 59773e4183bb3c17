# The playground's interpreter: the core library, vornkit's checker and
# src/web, linked into vorn.js and vorn.wasm for the page's Web Workers (and
# for node, which runs the script tests against it). web/build.sh configures
# this with emcmake.
add_subdirectory(src/kit) # vorn_kit only, in WebAssembly
add_executable(vorn_web src/web/playground.cpp src/web/page_output.cpp src/web/error_sites.cpp
  src/web/page_check.cpp)
target_link_libraries(vorn_web PRIVATE vorn_core vorn_kit)
set_target_properties(vorn_web PROPERTIES OUTPUT_NAME vorn SUFFIX .js)
target_link_options(vorn_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createVorn -sENVIRONMENT=worker,node
  -sEXPORTED_FUNCTIONS=_vorn_run,_vorn_keywords,_vorn_limits,_vorn_check,_vorn_check_names,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  # Scripts may hold much memory. The stack here is the one in the program's
  # memory, for the values whose address is taken; the engine's frames lie
  # on the browser's own stack (see kMaxNativeLevels).
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=32MB -sMAXIMUM_MEMORY=2GB -sTOTAL_STACK=16MB
  # No file system: scripts come from the page as bytes.
  -sFILESYSTEM=0)
