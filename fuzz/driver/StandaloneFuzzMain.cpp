// Driver for fuzz targets when libFuzzer is not available: replays the files named on the
// command line, or, given none, feeds random inputs for QB_FUZZ_SECONDS seconds (default 10).
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return 0;
  }
  const char* env = std::getenv("QB_FUZZ_SECONDS");
  const auto seconds = std::chrono::seconds(env ? std::atoi(env) : 10);
  std::mt19937_64 rng(12345);
  const auto end = std::chrono::steady_clock::now() + seconds;
  unsigned long runs = 0;
  std::vector<uint8_t> bytes;
  while (std::chrono::steady_clock::now() < end) {
    bytes.resize(rng() % 4096);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++runs;
  }
  std::cout << runs << " random inputs run\n";
  return 0;
}
