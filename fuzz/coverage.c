/* Edge coverage for the fuzzing engine from GCC's -fsanitize-coverage=trace-pc.
 *
 * GCC calls __sanitizer_cov_trace_pc at the start of every basic block. The
 * engine only reads inline 8-bit counters, so each block's address is hashed
 * into a counter slot, XORed with the previous block's slot as AFL does, which
 * turns block hits into edge hits. The harness hands the counters to the
 * engine before it starts; programs built for fuzzing but run without the
 * engine (build tools) just count into the table. */
#include <stddef.h>
#include <stdint.h>

enum { kCounterBits = 17, kCounters = 1 << kCounterBits };

static uint8_t counters[kCounters] __attribute__((aligned(64)));
static __thread uintptr_t previous;

void __sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end);

/* Called by the harness's main before the engine starts; a constructor could
 * run before the engine's own start-up, which would forget the table. */
__attribute__((no_sanitize_coverage, visibility("default"))) void SuiteFuzzRegisterCounters(void) {
  __sanitizer_cov_8bit_counters_init(counters, counters + kCounters);
}

__attribute__((no_sanitize_coverage, visibility("default"))) void __sanitizer_cov_trace_pc(void) {
  uintptr_t pc = (uintptr_t)__builtin_return_address(0);
  uintptr_t slot = (uintptr_t)((uint64_t)pc * 0x9E3779B97F4A7C15ull >> (64 - kCounterBits));
  uint8_t* c = &counters[slot ^ previous];
  *c = (uint8_t)(*c + 1);
  previous = slot >> 1;
}

/* GCC also reports floating-point comparisons, which the engine has no use
 * for. */
__attribute__((no_sanitize_coverage, visibility("default"))) void __sanitizer_cov_trace_cmpf(float a, float b) {
  (void)a;
  (void)b;
}
__attribute__((no_sanitize_coverage, visibility("default"))) void __sanitizer_cov_trace_cmpd(double a, double b) {
  (void)a;
  (void)b;
}
