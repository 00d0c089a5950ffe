// A user profile of 200 000 keys (or the count given as the first argument): milliseconds for the
// first query (which reads the file), later queries, rewriting one key, adding a new one, and a
// query after this process's own writes.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pm/pmshl.h"

namespace {

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  char dirTemplate[] = "/tmp/pmprf-XXXXXX";
  if (!mkdtemp(dirTemplate)) return 1;
  const std::string path = std::string(dirTemplate) + "/user.ini";
  {
    // The block closes the stream, so the whole file is written out before the first query reads
    // it.
    std::ofstream out(path);
    for (int a = 0; a < 4; ++a) {
      out << "[App" << a << "]\n";
      // Key k goes into section k % 4, so 200000 keys make four sections of 50000. The queries
      // below rely on this rule to name the right section.
      for (int k = a; k < keys; k += 4) out << "Key" << k << "=value of key " << k << "\n";
    }
  }
  setenv("PM_USER_PROFILE", path.c_str(), 1);
  char buf[128];
  auto t0 = std::chrono::steady_clock::now();
  PrfQueryProfileString(HINI_USERPROFILE, "App1", "Key1", "", buf, sizeof buf);
  const double first = Ms(t0);
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    // Steps of 7919 spread the lookups over the file and wrap at keys: with 200000 keys, i = 26
    // gives 205895, so Key5895, and 5895 % 4 names App3, where that key was written.
    const std::string key = "Key" + std::to_string((i * 7919 + 1) % keys);
    PrfQueryProfileString(HINI_USERPROFILE, ("App" + std::to_string((i * 7919 + 1) % keys % 4)).c_str(), key.c_str(),
                          "", buf, sizeof buf);
  }
  const double query = Ms(t0) / rounds;
  t0 = std::chrono::steady_clock::now();
  // The value differs from round to round, so no write repeats the one before it.
  for (int i = 0; i < rounds; ++i) PrfWriteProfileString(HINI_USERPROFILE, "App2", "Key2", std::to_string(i).c_str());
  const double rewrite = Ms(t0) / rounds;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i)
    PrfWriteProfileString(HINI_USERPROFILE, "App3", ("New" + std::to_string(i)).c_str(), "x");
  const double add = Ms(t0) / rounds;
  t0 = std::chrono::steady_clock::now();
  // New0 was added in round 0 above. This is a single call, so its time isn't divided by rounds.
  PrfQueryProfileString(HINI_USERPROFILE, "App3", "New0", "", buf, sizeof buf);
  const double afterWrite = Ms(t0);
  std::printf("profile of %d keys, %d rounds\n", keys, rounds);
  std::printf("first query (reads the file)  %10.3f ms\n", first);
  std::printf("query                         %10.3f ms\n", query);
  std::printf("rewrite one key               %10.3f ms\n", rewrite);
  std::printf("add a key                     %10.3f ms\n", add);
  std::printf("query after this process wrote %9.3f ms\n", afterWrite);
  // rmdir removes only an empty directory, so the profile and its .lock file must go first.
  unlink(path.c_str());
  unlink((path + ".lock").c_str());
  rmdir(dirTemplate);
  return 0;
}
