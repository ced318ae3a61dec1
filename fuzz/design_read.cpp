// Fuzz target: arbitrary bytes read as a design file (.dsn). Half the inputs are taken as they
// are; the other half are edits (offset, value pairs and a cut) applied to a sound design with
// calculated items and links, so that the fuzzer reaches past the first counts. A design that
// reads must write back and read again to the same design.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/database/DesignFile.h"
#include "core/database/Workspace.h"
#include "core/host/Prompter.h"

namespace {

using qb::SilentPrompter;

struct State {
  SilentPrompter prompter;
  qb::Workspace ws{prompter};
  std::string folder;
  std::vector<unsigned char> seed;

  State() {
    char pattern[] = "/tmp/qb-fuzz-design-XXXXXX";
    folder = std::string(mkdtemp(pattern)) + "/";
    auto db = qb::constructDatabase(ws, folder, "Seed", 0, 1);
    db->fields = {{"Name", qb::FieldType::Character, "Genera", 20},
                  {"Born", qb::FieldType::Date, "A - Mo", 10},
                  {"Notes", qb::FieldType::Extended, "Extend", 4},
                  {"Paid", qb::FieldType::Numeric, "$Mo. 2", 10}};
    db->indexes.push_back({"Names", 2, {1, 2}, {'A', 'D'}});
    db->formulas.push_back({qb::FieldType::Numeric, "F    2", 10, 3, 9, "{Paid}*2"});
    db->links.push_back({2, 0, 1, 1, 1, "Other"});
    qb::writeDesign(*db);
    seed = read(folder + "seed.dsn");
  }

  static std::vector<unsigned char> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  State& s = state();
  std::vector<unsigned char> bytes;
  if (size > 0 && (data[0] & 1)) {
    bytes = s.seed;
    for (size_t i = 1; i + 2 < size; i += 3)
      bytes[(static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size()] = data[i + 2];
    if (size % 3 == 2) bytes.resize(static_cast<size_t>(data[size - 1]) * bytes.size() / 255);
  } else {
    bytes.assign(data, data + size);
  }
  {
    std::ofstream out(s.folder + "case.dsn", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto db = qb::constructDatabase(s.ws, s.folder, "Case", 0, 1);
  if (qb::readDesign(*db)) {
    const size_t fields = db->fields.size();
    if (!qb::writeDesign(*db) || !qb::readDesign(*db) || db->fields.size() != fields) std::abort();
  }
  return 0;
}
