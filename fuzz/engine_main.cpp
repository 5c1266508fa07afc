// Entry point of a harness built for fuzzing: hands the harness to the engine.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" void SuiteFuzzRegisterCounters();
extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*callback)(const uint8_t*, size_t));

int main(int argc, char** argv) {
  SuiteFuzzRegisterCounters();
  return LLVMFuzzerRunDriver(&argc, &argv, LLVMFuzzerTestOneInput);
}
