// Driver for fuzz targets when libFuzzer is not available. Arguments are files or folders of
// files (a corpus), each replayed once. Then, for QB_FUZZ_SECONDS seconds (default 10 without
// arguments, 0 with them), it feeds new inputs: random bytes, or a corpus input with a few bytes
// changed, cut or grown, which reaches much deeper than random bytes alone. An input that
// crashes the target is saved as crash-input in the current folder before the program ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes* g_current = nullptr;

// Only async-signal-safe calls here.
void saveCurrentInput(int signal) {
  if (g_current != nullptr) {
    const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = ::write(fd, g_current->data(), g_current->size());
      ::close(fd);
    }
    static const char note[] = "fuzz driver: the failing input is saved as crash-input\n";
    [[maybe_unused]] const ssize_t shown = ::write(2, note, sizeof note - 1);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void run(const Bytes& bytes) {
  g_current = &bytes;
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  g_current = nullptr;
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file named, and every file inside a folder named, in a fixed order.
std::vector<std::filesystem::path> inputFiles(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> inside;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
        if (entry.is_regular_file()) inside.push_back(entry.path());
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(arg);
    }
  }
  return files;
}

void mutate(Bytes& bytes, std::mt19937_64& rng) {
  const int changes = 1 + static_cast<int>(rng() % 8);
  for (int c = 0; c < changes; ++c) {
    switch (rng() % 4) {
      case 0:
      case 1:
        if (!bytes.empty()) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:
        bytes.resize(bytes.empty() ? 0 : rng() % bytes.size());
        break;
      default:
        bytes.insert(bytes.begin() + static_cast<long>(bytes.empty() ? 0 : rng() % bytes.size()),
                     static_cast<uint8_t>(rng()));
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int signal : {SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGBUS}) std::signal(signal, saveCurrentInput);
  std::vector<Bytes> corpus;
  for (const auto& file : inputFiles(argc, argv)) {
    corpus.push_back(readFile(file));
    run(corpus.back());
  }
  if (argc > 1) std::cout << corpus.size() << " inputs replayed\n";

  const char* env = std::getenv("QB_FUZZ_SECONDS");
  const auto seconds = std::chrono::seconds(env ? std::atoi(env) : argc > 1 ? 0 : 10);
  std::mt19937_64 rng(12345);
  const auto end = std::chrono::steady_clock::now() + seconds;
  unsigned long runs = 0;
  Bytes bytes;
  while (std::chrono::steady_clock::now() < end) {
    if (!corpus.empty() && rng() % 4 != 0) {
      bytes = corpus[rng() % corpus.size()];
      mutate(bytes, rng);
    } else {
      bytes.resize(rng() % 4096);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    }
    run(bytes);
    ++runs;
  }
  if (runs > 0) std::cout << runs << " new inputs run\n";
  return 0;
}
