// Reads JSON lines and writes each one back through the JSON library: the
// cost of the I/O and the JSON alone, as a baseline for velmora-convert --jsonl.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

int main() {
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&buffer, &capacity, stdin)) >= 0) {
    std::string out = nlohmann::json::parse(buffer, buffer + length, nullptr, false).dump();
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  std::free(buffer);
  return 0;
}
