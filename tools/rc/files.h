// Reading the files a script names: only regular files (a directory or FIFO would hang the
// compiler or read as nothing), whole, up to a limit.
#pragma once

#include <cstddef>
#include <string>

namespace orvrc {

enum class ReadStatus { Ok, Failed, TooLarge };

// The file's bytes into data; otherwise the reason in error.
ReadStatus ReadRegularFile(const std::string& path, size_t limit, std::string& data, std::string& error);

}  // namespace orvrc
