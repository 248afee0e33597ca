# WebAssembly with Debian's emscripten: the core and velmora-convert run under
# node, the window's page in a browser. The target has no x87 unit: the
# software backend is chosen. GoogleTest and nlohmann/json are found in
# build-wasm/deps/prefix (tools/cross-check.sh wasm puts them there), never
# among this machine's libraries.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
get_filename_component(velmora_wasm_prefix "${CMAKE_CURRENT_LIST_DIR}/../../build-wasm/deps/prefix" ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH "${velmora_wasm_prefix}")
set(CMAKE_CROSSCOMPILING_EMULATOR node)
set(ENV{PKG_CONFIG_LIBDIR} "${velmora_wasm_prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# C++ exceptions carry the conversion's failures.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Programs under node: the machine's files, standard input and output as they
# are; the exit status kept; memory grown as lines need it; the module made
# at once (the loader's asynchronous start fails under node 18 and later).
add_link_options(-sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
  -sWASM_ASYNC_COMPILATION=0)
