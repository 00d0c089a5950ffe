// The statements of resource scripts, compiled into resources.
#pragma once

#include <string>
#include <vector>

#include "lexer.h"
#include "output.h"

namespace orvrc {

struct CompileContext {
  std::vector<std::string> includeDirs;
  std::vector<std::string>* dependencies = nullptr;  // files read (images, raw resources)
};

void Compile(const std::vector<Token>& tokens, const Macros& macros, const CompileContext& ctx, Resources& out);

}  // namespace orvrc
