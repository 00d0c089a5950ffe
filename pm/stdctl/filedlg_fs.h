// The file dialog's view of the Linux file system: folder listings filtered by a name pattern,
// the "drives" (the root and the user's home) and path resolution.
#pragma once

#include <string>
#include <vector>

namespace pm::filedlg {

struct Listing {
  std::vector<std::string> dirs;   // ".." first (except at the root), then the subfolders
  std::vector<std::string> files;  // names matching the pattern
  bool ok = false;                 // the folder could be read
};

// Names sorted without regard to case; names starting with "." only when the pattern does.
Listing ListFolder(const std::string& dir, const std::string& pattern);

bool HasWildcards(const std::string& name);
bool IsFolder(const std::string& path);
std::string CurrentFolder();
std::string HomeFolder();  // "" when unknown
// The drives of the dialog: "/" and the user's home folder.
std::vector<std::string> Drives();
// The drive a folder lies on: the home folder for anything inside it, else "/".
std::string DriveOf(const std::string& dir);

// A typed name made absolute against dir ("~" is the home folder) and normalised, without a
// trailing "/" (except for the root).
std::string Resolve(const std::string& dir, const std::string& typed);
// Splits an absolute path into its folder and its last part.
void SplitPath(const std::string& path, std::string* dir, std::string* name);

}  // namespace pm::filedlg
