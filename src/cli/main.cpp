#include <iostream>

#include "cli/Commands.h"

namespace qb::cli {
namespace {

constexpr const char* kCommonHelp =
    "\nCommon options:\n"
    "  --help           show this help\n"
    "  --raw            pass stored text (code page 437 bytes) unchanged instead of UTF-8\n"
    "  --international  dates are typed and shown day first (dd.mm.yyyy)\n"
    "  --yes            answer Yes to the questions the program asks (default No)\n"
    "  --               end of options\n"
    "A Database is named by its path without extension (dir/Cards) or by its design file\n"
    "(dir/cards.dsn).\n"
    "Exit status: 0 success, 1 refused input, 2 damaged or unreadable Database.\n";

void printUsage(std::ostream& out) {
  out << "Usage: qbsutil COMMAND [OPTIONS] ARGUMENTS...\n\nCommands:\n";
  for (const Command& c : commands()) {
    std::string name = c.name;
    name.resize(10, ' ');
    out << "  " << name << c.summary << '\n';
  }
  out << "\nqbsutil COMMAND --help shows the help of a command.\n";
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"create",
       "create a new Database",
       "Usage: qbsutil create DIR/NAME FIELD... [--index NAME=KEY[,KEY...]]...\n"
       "Creates a Database: writes its design and creates its data, index and long-text files.\n"
       "FIELD is NAME:TYPE[:FORMAT][:WIDTH]:\n"
       "  C  Character  FORMAT G General (default) or C Capitalized; WIDTH 1-76 (default 10)\n"
       "  N  Numeric    FORMAT G General (default), F<d> Fixed, C<d> Commas, $<d> $ Monetary,\n"
       "                P<d> pound Monetary, d = decimals 0-18; WIDTH within the format's range\n"
       "  D  Date       FORMAT A-F (default A); width 10\n"
       "  T  Time       FORMAT A-F (default A); WIDTH A, E 7-11; F 10-14; B, C, D 4-8\n"
       "  E  Extended   long text of up to 1259 characters; width 4\n"
       "KEY is a field name, followed by /D for a descending key. Without --index the Database\n"
       "gets one index named after it, keyed on its first field.\n"
       "Example: qbsutil create /tmp/db/Cards Name:C:20 City:C:C:15 Amount:N:C2:10 Born:D:A Notes:E\n"
       "           --index Cards=Name --index Bycity=City,Amount/D\n"
       "--link SLAVE:SLAVEINDEX=MASTERFIELD links to the Database SLAVE of the same folder: records\n"
       "of SLAVE whose first key field of SLAVEINDEX (a name or number) equals MASTERFIELD.\n",
       {{"index", true}, {"link", true}},
       runCreate},
      {"add",
       "add one record",
       "Usage: qbsutil add [--international] DIR/NAME VALUE...\n"
       "Adds one record: one VALUE per field, in field order (\"\" for an empty value). Each value is\n"
       "checked and brought into stored form as a typed entry is; a refused value changes nothing.\n"
       "Prints the new record's number.\n",
       {},
       runAdd},
      {"list",
       "list records in index order",
       "Usage: qbsutil list [--index NAME] [--tsv] DIR/NAME\n"
       "Lists the records in the order of the index (the first index by default) as they are shown.\n"
       "--tsv prints a header line (#, then the field names) and one tab-separated line per record:\n"
       "the record number, then each field's shown value without trailing blanks.\n",
       {{"index", true}, {"tsv", false}},
       runList},
      {"delete",
       "delete records",
       "Usage: qbsutil delete DIR/NAME RECORD...\n"
       "Deletes the records with these numbers, in the order given, keeping every index in step.\n"
       "A number that is not a record in use is refused and nothing is deleted.\n",
       {},
       runDelete},
      {"reindex",
       "rebuild every index",
       "Usage: qbsutil reindex DIR/NAME\nRebuilds every index file from the data file.\n",
       {},
       runReindex},
      {"repair",
       "repair a Database's files",
       "Usage: qbsutil repair DIR/NAME\n"
       "Brings the files back to a consistent state, as an open does by itself after a program\n"
       "ended without closing the Database: the data file's header and free chain are rebuilt from\n"
       "the record marks, the long-text free chain from the blocks the records name, and every\n"
       "index that is damaged, cut short, missing or not in step with the records is rebuilt from\n"
       "the data. No record is dropped: a record whose long text cannot be read, or shares its\n"
       "block with another record, keeps its other fields and gets an empty long text.\n"
       "Prints one line per thing fixed, or \"Nothing to fix.\"; the exit status is 2 when the\n"
       "repair could not be completed.\n",
       {},
       runRepair},
      {"info",
       "show the design and the record count",
       "Usage: qbsutil info DIR/NAME\n"
       "Shows the fields (type, format, decimals, width), the indexes (key fields and orders), the\n"
       "links and the number of records.\n",
       {},
       runInfo},
      {"check",
       "check the files of a Database",
       "Usage: qbsutil check DIR/NAME\n"
       "Checks the data file's header and free chain, and that every index file is sound and holds\n"
       "exactly one key per record in use, the key the record's values give, and no other key; that\n"
       "every long text a record names is a block of the long-text file of its own; and reports a\n"
       "data, index or long-text file that was missing (opening makes it anew, empty).\n"
       "Each fault is listed; the exit status is 2 when there is one.\n",
       {},
       runCheck},
      {"eval",
       "evaluate a formula for a record",
       "Usage: qbsutil eval DIR/NAME FORMULA [--type C|N|D|T] [--format F] [--width W] [--record N]\n"
       "Checks FORMULA (typed form: @Function(...), {Field}, {Database~Field}) and prints its value\n"
       "for the record N (default: the first in index order) as a calculated item of that type,\n"
       "format (as in create) and width shows it. The record's links are followed first; linked\n"
       "Databases are opened from the same folder. Without --format and --width the type's default\n"
       "picture and width apply (a Numeric --width alone gives the General format). A formula\n"
       "error prints its message and exits 1. Use -- before a formula that begins with \"-\".\n",
       {{"type", true}, {"format", true}, {"width", true}, {"record", true}},
       runEval},
  };
  return table;
}

}  // namespace qb::cli

int main(int argc, char** argv) {
  using namespace qb::cli;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return report(kRefused, "no command given (qbsutil --help lists the commands)");
  if (arguments[0] == "--help" || arguments[0] == "help") {
    printUsage(std::cout);
    return kSuccess;
  }
  const Command* command = nullptr;
  for (const Command& c : commands())
    if (arguments[0] == c.name) command = &c;
  if (!command)
    return report(kRefused, "unknown command " + arguments[0] + " (qbsutil --help lists the commands)");
  std::vector<OptionSpec> givenTexts = commonOptions();
  givenTexts.insert(givenTexts.end(), command->options.begin(), command->options.end());
  Args args;
  std::string error;
  if (!parseArgs({arguments.begin() + 1, arguments.end()}, givenTexts, args, error))
    return report(kRefused, std::string(command->name) + ": " + error);
  if (args.has("help")) {
    std::cout << command->help << kCommonHelp;
    return kSuccess;
  }
  return command->run(args);
}
