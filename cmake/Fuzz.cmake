# The fuzzing build (-DSUITE_FUZZ=ON, in a build folder of its own; `./dev fuzz`
# configures it): every target is compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer and with GCC's basic-block coverage, which
# fuzz/coverage.c turns into the edge counters of the fuzzing engine
# (libFuzzer, from LLVM's compiler runtime). Clang is not an option: it cannot
# compile the suite's code page 932 literals.

file(GLOB _fuzzer_archives /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer_no_main-x86_64.a)
if(NOT _fuzzer_archives)
  message(FATAL_ERROR "SUITE_FUZZ: libFuzzer not found (Debian package libclang-rt-dev)")
endif()
list(SORT _fuzzer_archives COMPARE NATURAL)
list(GET _fuzzer_archives -1 _fuzzer_archive)
find_program(OBJCOPY_PROGRAM objcopy REQUIRED)

# The engine's own trace-pc callback only reports that it is unsupported;
# making it weak lets fuzz/coverage.c provide the real one.
set(_engine_archive ${CMAKE_BINARY_DIR}/fuzz-engine/libfuzzer.a)
add_custom_command(OUTPUT ${_engine_archive}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-engine
  COMMAND ${OBJCOPY_PROGRAM} --weaken-symbol=__sanitizer_cov_trace_pc ${_fuzzer_archive} ${_engine_archive}
  DEPENDS ${_fuzzer_archive}
  COMMENT "Preparing the fuzzing engine")
add_custom_target(suite_fuzz_engine_archive DEPENDS ${_engine_archive})

# The coverage callback goes into every program; the engine into the
# harnesses. Both live in the program and are exported from it, so that the
# instrumented shared libraries reach them and not the sanitizer runtime's
# empty stand-ins of the same names.
add_library(suite_fuzz_coverage STATIC ${CMAKE_SOURCE_DIR}/fuzz/coverage.c)
add_library(suite_fuzz_engine INTERFACE)
target_link_libraries(suite_fuzz_engine INTERFACE -Wl,--whole-archive ${_engine_archive} -Wl,--no-whole-archive
                      suite_fuzz_coverage Threads::Threads)

# The class library calls members such as GetSafeHwnd on null pointers and
# tests `this` against null, as the library it stands in for lets its callers
# do. The fuzzing build keeps those tests (GCC would otherwise drop them) and
# leaves out UBSan's null-pointer and dynamic-type checks, which stop at such
# calls; AddressSanitizer still stops real null accesses and wild calls.
set(_sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=null,vptr -fno-sanitize-recover=all
                -fno-omit-frame-pointer -fno-delete-null-pointer-checks)
add_compile_options(${_sanitizers} -fsanitize-coverage=trace-pc,trace-cmp)
add_link_options(${_sanitizers})
link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:suite_fuzz_coverage>")
