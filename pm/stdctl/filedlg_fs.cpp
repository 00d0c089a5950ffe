// Folder listings and paths for the file dialog.
#include "stdctl/filedlg_fs.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "dos/find_match.h"

namespace fs = std::filesystem;

namespace pm::filedlg {
namespace {

// Turns what the user types and browses into folder listings and normalised paths. No state is
// kept between calls: DriveOf asks Drives, Drives asks HomeFolder, and the home folder is read
// from the environment afresh, so a changed HOME takes effect at once. ListFolder reads the
// directory in one pass and sorts folders and files separately with the comparison below. Resolve
// works on the text of a path, so its result need not exist.
bool LessNoCase(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  // Names that differ in case alone fall back to byte order, so "README" has a fixed place before
  // "readme".
  return c != 0 ? c < 0 : a < b;
}

}  // namespace

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string CurrentFolder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string("/") : p.string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home || !IsFolder(home)) return {};
  return fs::path(home).lexically_normal().string();
}

std::vector<std::string> Drives() {
  std::vector<std::string> drives{"/"};
  std::string home = HomeFolder();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  if (!home.empty() && home != "/") drives.push_back(home);
  return drives;
}

std::string DriveOf(const std::string& dir) {
  // The added "/" keeps a sibling out: with the home "/home/ann", "/home/ann/doc" matches but
  // "/home/anna" does not.
  for (const std::string& d : Drives())
    if (d != "/" && (dir == d || dir.rfind(d + "/", 0) == 0)) return d;
  return "/";
}

Listing ListFolder(const std::string& dir, const std::string& pattern) {
  Listing out;
  std::error_code ec;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return out;
  // From here on a read error ends the loop but keeps the entries gathered so far, with ok still
  // true.
  out.ok = true;
  const bool showHidden = !pattern.empty() && pattern[0] == '.';
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    std::error_code sec;
    const bool folder = it->is_directory(sec);
    // A pattern such as ".*" brings in hidden files, but hidden folders stay out even then.
    if (name.empty() || (name[0] == '.' && !(showHidden && !folder))) continue;
    if (folder) out.dirs.push_back(name);
    else if (pm::dos::FindPatternMatches(pattern.empty() ? "*" : pattern, name)) out.files.push_back(name);
  }
  std::sort(out.dirs.begin(), out.dirs.end(), LessNoCase);
  std::sort(out.files.begin(), out.files.end(), LessNoCase);
  // Added after the sort, so no subfolder name can come before it.
  if (dir != "/") out.dirs.insert(out.dirs.begin(), "..");
  return out;
}

std::string Resolve(const std::string& dir, const std::string& typed) {
  fs::path p;
  if (typed == "~" || typed.rfind("~/", 0) == 0) {
    const std::string home = HomeFolder();
    // "~/doc" leaves "doc" and a lone "~" leaves "". The slash has to go, because joining an
    // absolute path would replace the home folder.
    p = fs::path(home.empty() ? "/" : home) / typed.substr(std::min<size_t>(2, typed.size()));
  } else if (!typed.empty() && typed[0] == '/') {
    p = typed;
  } else {
    p = fs::path(dir) / typed;
  }
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void SplitPath(const std::string& path, std::string* dir, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = "";
    *name = path;
    return;
  }
  *dir = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

}  // namespace pm::filedlg
