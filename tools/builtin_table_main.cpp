// Writes the runner's built-in function table as C++ initializers of RBuiltinName (name, number of
// arguments, named parameters with their kinds), so that vlpack checks projects against the
// functions vlrun has without linking the runner and its display.
#include "runner/Runner_Functions.h"
#include "script/Code_Function.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vl_builtin_table OUTPUT\n");
    return 2;
  }
  vl::RegisterBuiltinFunctions();
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by vl_builtin_table from the runner's function table.\n");
  for (int32_t id = 0; const vl::RFunction* f = vl::GetBuiltinFunction(id); ++id) {
    std::string params;
    for (const vl::RParam& p : f->f_params)
      params += (params.empty() ? "" : ", ") + p.p_name + ":" + std::string(vl::ArgKindName(p.p_kind));
    std::fprintf(out, "{\"%s\", %d, \"%s\"},\n", f->f_name.c_str(), f->f_argnumb, params.c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
