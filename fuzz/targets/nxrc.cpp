// The resource compiler on preprocessed resource scripts: the lexer, every
// statement's parser and the generation of the module's tables. Files named
// by the script are looked up in the resource tests' data folder. The
// preprocessor step (an outside program) is not part of the harness.
#include "harness.h"

#define main nxrc_main
#include "tools/nxrc.cpp"
#undef main

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::set<std::string> files;
  try {
    Lexer lexer(text, files);
    std::vector<Token> tokens = lexer.Run();
    static const std::string data = fuzz::SourcePath("platform/rc/tests/data");
    Compiler c(std::move(tokens), "fuzz", data);
    c.Run();
    c.Generate();
    if (c.HasVersion()) rc::BuildVersionBlock(c.Version());
  } catch (const CompileError&) {
  }
  return 0;
}
