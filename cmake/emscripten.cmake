# Builds the core for WebAssembly with Debian's emscripten (package emscripten):
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# ctest runs the test programs under Node.js, as the Windows suite runs under Wine.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# em++ runs Node.js scripts that need Debian's Node modules (acorn): they are found where Debian
# keeps them, whichever node is on PATH.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
find_program(TAVREL_NODE node REQUIRED)
# Without emscripten's own emulator line, which passes --experimental-wasm-threads (refused by
# node 20); the programs are single files, so the loader fetches nothing.
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVREL_NODE})

# Speed: WebAssembly's own exceptions (emscripten's default wraps every call that may throw in a
# call out to JavaScript: 2.2 times native instead of 1.5), one optimisation across the libraries,
# and the instructions every current browser and Node.js has for copying memory, sign extension
# and float-to-integer conversion.
set(tavrel_wasm_options -fwasm-exceptions -flto -mbulk-memory -mnontrapping-fptoint -msign-ext)
add_compile_options(${tavrel_wasm_options})
add_link_options(${tavrel_wasm_options})
# The test and benchmark programs run under Node.js in one file each (no separate .wasm to fetch),
# with the host's files reachable for what a test reads and memory that grows as a large input
# needs; tavrel_node_program(target) gives a program these.
set(TAVREL_WASM_PROGRAM_OPTIONS -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1
                                -sEXIT_RUNTIME=1)
function(tavrel_node_program target)
  target_link_options(${target} PRIVATE ${TAVREL_WASM_PROGRAM_OPTIONS})
endfunction()
