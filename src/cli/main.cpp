/*
 * Picks the command named by the first program argument, parses the rest with that command's
 * options and calls its handler, whose return value becomes the exit status. One table feeds the
 * general listing, the lookup by name, the option parser and the help of a single command, so a
 * new command needs a row there and a handler. The general help is answered before the lookup and
 * a command's own help after parsing. Both come before a handler runs, so asking for help opens no
 * Database.
 */
#include <iostream>

#include "cli/Commands.h"

namespace qb::cli {
namespace {

// Printed after a command's own help text, so the options shared by the whole program need no full
// description in each row of the table. The leading line break leaves an empty line between the
// two, since the help texts end with a line break of their own. This text is typed by hand and not
// derived from commonOptions(), which gives the parser its specs: a common option that is added,
// renamed or dropped has to be changed in both places. The exit statuses listed here likewise have
// to match what report() and the handlers return.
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

// Builds the general help from the command table, in the order of its rows, so a command shows up
// here as soon as it has a row. Only the one-line summary is used; the long help is left to
// COMMAND --help, as the closing line tells the reader. The stream is a parameter, and main passes
// std::cout because a listing that was asked for is a result. A missing or unknown command goes
// through report() instead and only names the way to this listing.
void printUsage(std::ostream& out) {
  out << "Usage: qbsutil COMMAND [OPTIONS] ARGUMENTS...\n\nCommands:\n";
  for (const Command& c : commands()) {
    // A copy, because the next line changes the length of the string while the rows of the table
    // are const.
    std::string name = c.name;
    name.resize(10, ' ');
    out << "  " << name << c.summary << '\n';
  }
  // The line break in front sets this hint apart from the last row, which has already ended its
  // own line.
  out << "\nqbsutil COMMAND --help shows the help of a command.\n";
}

}  // namespace

// Hands out the one table of commands by const reference, so no caller can change a row. The order
// of the rows matters to the listing alone, since main looks a command up by its exact name; a row
// can be moved without changing what any command does. A handler takes the parsed Args and returns
// an exit status, and it has to be declared before it can be named in a row.
const std::vector<Command>& commands() {
  // A row holds, in this order, the name as typed, the summary for the listing, the text for
  // COMMAND --help, the command's own options and its handler. An option is its name without
  // dashes and a flag that tells whether a value follows: {"index", true} stands for --index NAME,
  // {"tsv", false} for a bare --tsv. Handlers ask for options by the same name, as runUpdate does
  // with args.values("set"), so a renamed option must change there and in the help text too. An
  // empty list leaves a command with the common options only.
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
       "Usage: qbsutil list [--index NAME] [--tsv] [--conditions FILE.cnd | --where EXPR] DIR/NAME\n"
       "Lists the records in the order of the index (the first index by default) as they are shown.\n"
       "--tsv prints a header line (#, then the field names) and one tab-separated line per record:\n"
       "the record number, then each field's shown value without trailing blanks.\n"
       "With conditions only the records that pass are listed, as the filter shows them; when none\n"
       "passes nothing is listed (the header alone with --tsv) and the exit status is 1.\n",
       {{"index", true}, {"tsv", false}, {"conditions", true}, {"where", true}},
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
      {"calc",
       "add a calculated item to the form",
       "Usage: qbsutil calc DIR/NAME ROW ITEM FORMULA [--column C]\n"
       "Adds a calculated item to the Database's form view: ITEM is LABEL:TYPE[:FORMAT][:WIDTH] as a\n"
       "field of create (TYPE C, N, D or T); the item stands in row ROW (1-255) from column C\n"
       "(3-92, default 16, where the default form puts its fields) with \"LABEL:\" ending just left\n"
       "of it. FORMULA is checked as eval checks it ({Field}, {Database~Field} of a linked Database,\n"
       "@Function(...)); a formula error prints its message and exits 1. The design is rewritten.\n",
       {{"column", true}},
       runCalc},
      {"summary",
       "print the summary of every field",
       "Usage: qbsutil summary DIR/NAME [--conditions FILE.cnd | --where EXPR]\n"
       "Prints the summary view as text: per field the count of records holding a value and, for\n"
       "Date, Numeric and Time fields, the minimum, average and maximum, and for Numeric and Time\n"
       "fields the sum. A heading line, a line of \"-\" as wide as the summary, then one line per\n"
       "field; where the view draws a vertical rule the text has a blank. With conditions only the\n"
       "records that pass them count (see qbsutil conditions --help for EXPR). Ctrl-C stops the\n"
       "calculation: the figures of the records read are printed and the exit status is 1.\n",
       {{"conditions", true}, {"where", true}},
       runSummary},
      {"print",
       "print labels, a report or a listing as text",
       "Usage: qbsutil print DIR/NAME WHAT [--conditions FILE.cnd | --where EXPR] [--index NAME]\n"
       "                     [--record N] [--copies N] [--out FILE]\n"
       "Prints as the program prints to a printer, as text: WHAT is design, summary, table, form or\n"
       "the path of a .lbl (labels) or .rpt (report) layout file, told apart by the file's extension\n"
       "in any letter case. Each printed line stands at its line of the page, the left margin in\n"
       "blanks before it and its trailing blanks removed; lines nothing was printed on are empty;\n"
       "every page ends with a form feed. Margins, width and lines per page come from the layout,\n"
       "or for the four listings from the report defaults of qbs.cfg in the current folder (the\n"
       "built-in defaults without one); dates follow that file's date setting unless --international\n"
       "is given. --index chooses the order of the records, --record the record the form shows (the\n"
       "first in that order by default), --copies how many times the whole output repeats. With\n"
       "conditions only the records that pass them print (and the summary counts only them).\n"
       "Linked Databases are opened from the same folder. A report whose group fields differ from\n"
       "the index prints anyway (the warning is shown on stderr), as does the count of records\n"
       "printed. Output goes to FILE (standard output without --out); a layout that cannot be read\n"
       "exits 1 and writes nothing. --raw writes the stored bytes instead of UTF-8.\n",
       {{"conditions", true},
        {"where", true},
        {"index", true},
        {"record", true},
        {"copies", true},
        {"out", true}},
       runPrint},
      {"redesign",
       "change the fields of a Database",
       "Usage: qbsutil redesign DIR/NAME FIELD... [--keep-layout]\n"
       "Gives the Database a new field list, FIELD as in create (NAME:TYPE[:FORMAT][:WIDTH]). A field\n"
       "named like an old field (letter case ignored) is that field in its new place; other names are\n"
       "new fields; old fields not named are removed. When only names or Date formats change, the\n"
       "design is rewritten and the data left alone; otherwise every record is converted (Numeric and\n"
       "Time values through their number, other values cut or padded), the records are numbered\n"
       "anew from 1 and every index is rebuilt. An index whose key fields are all removed stays,\n"
       "without a key field. The table and form are made anew unless --keep-layout is given.\n"
       "A Database with links in use is refused. Ctrl-C stops the conversion and changes nothing.\n"
       "When records are converted, the files are copied first (see undo).\n",
       {{"keep-layout", false}},
       runRedesign},
      {"void",
       "remove every record",
       "Usage: qbsutil void DIR/NAME\n"
       "Empties the Database: its data, index and long-text files are made anew, empty; the design,\n"
       "the table and the form stay. The files are copied first, as for undo.\n",
       {},
       runVoid},
      {"undo",
       "put back a Database as it was before its last bulk change",
       "Usage: qbsutil undo DIR/NAME\n"
       "Before update, remove, void or redesign (here or in the program) changes any record, the\n"
       "Database's files (design, data, long texts, indexes) are copied into the folder\n"
       "DIR/.quillbase-undo/NAME, replacing the copy before. undo puts those files back and removes\n"
       "the copy; every change made since is lost. A copy that cannot be read whole, or a disk that\n"
       "runs full while the files are put back, changes nothing (exit status 1). The Database must\n"
       "not be open in another program.\n",
       {},
       runUndo},
      {"conditions",
       "check conditions and save them as a .cnd file",
       "Usage: qbsutil conditions DIR/NAME (--where EXPR | --conditions FILE.cnd) [--save FILE.cnd]\n"
       "Prepares the conditions as the condition dialog's OK does (dates brought into stored form,\n"
       "functions and field references checked) and prints the rows, or with --save writes them as a\n"
       "condition file (2448 bytes) that the program and --conditions load.\n"
       "EXPR is a list of blank-separated tokens: rows FIELD OP [VALUE] joined by and / or (either\n"
       "letter case), with ; between groups: A or B ; C or D means (A or B) and (C or D), and binds\n"
       "tighter than or. OP is one of = < > <> <= >= .. (contains) !! (does not contain). FIELD is a\n"
       "field name, or DATABASE~FIELD for a field of a linked Database (letter case ignored). A\n"
       "VALUE with blanks is written in double quotes (\"\" for a quote inside); a missing or \"\" value\n"
       "is empty (= tests that the field is empty, > and <> that it is not). VALUE may be {FIELD} or\n"
       "@Function(ARG,...). Dates are typed as the date setting says (--international: dd.mm.yyyy).\n"
       "Example: qbsutil conditions Cards --where 'City = Leeds and Amount > 100 or Name .. \"de la\"'\n"
       "A refused value, an unknown field or a file naming Databases that are not open exits 1.\n",
       {{"conditions", true}, {"where", true}, {"save", true}},
       runConditions},
      {"find",
       "find a record by conditions",
       "Usage: qbsutil find DIR/NAME (--conditions FILE.cnd | --where EXPR) [--index NAME] [--from RECORD]\n"
       "                 [--backward]\n"
       "Prints the number of the first record, in the order of the index, that passes the conditions\n"
       "(see qbsutil conditions --help for EXPR); with --backward the last one. With --from the search\n"
       "starts after (--backward: before) that record, which must be in use. Nothing found: \"No\n"
       "Record found.\" on stderr and exit status 1. Ctrl-C interrupts a long search.\n",
       {{"conditions", true}, {"where", true}, {"index", true}, {"from", true}, {"backward", false}},
       runFind},
      {"quick",
       "find a record by its key (Quick Search)",
       "Usage: qbsutil quick DIR/NAME [--index NAME] VALUE...\n"
       "Looks the values up in the index (the first by default), one VALUE per key field; fewer values\n"
       "leave the later key fields empty, a short value matches every key that begins with it, and\n"
       "\"??\" may stand for an unknown month or day of a date. Prints the number of the first record\n"
       "whose key is not below the values, or \"No Record found.\" on stderr with exit status 1.\n",
       {{"index", true}},
       runQuick},
      {"update",
       "change fields of many records by formula",
       "Usage: qbsutil update DIR/NAME --set FIELD=FORMULA... [--conditions FILE.cnd | --where EXPR]\n"
       "For every record that passes the conditions (every record without them), computes each\n"
       "FIELD from its FORMULA in the order given (a later formula sees the new values of the earlier\n"
       "ones) and writes the record, keeping the indexes in step. Up to 12 --set options; the text\n"
       "splits at the first \"=\". Prints \"N Records updated.\". A formula with an error exits 1 before\n"
       "anything is written. Ctrl-C stops between records: every record is either as it was or fully\n"
       "updated. The files are copied before the first record changes (see undo); when the copy\n"
       "cannot be made nothing changes.\n",
       {{"set", true}, {"conditions", true}, {"where", true}},
       runUpdate},
      {"remove",
       "remove the records that pass conditions",
       "Usage: qbsutil remove DIR/NAME (--conditions FILE.cnd | --where EXPR)\n"
       "Removes every record that passes the conditions, with its index keys and long texts, and\n"
       "prints \"N Records removed.\". Ctrl-C stops between records. The files are copied before the\n"
       "first record goes (see undo).\n",
       {{"conditions", true}, {"where", true}},
       runRemove},
      {"layout",
       "describe a label or report layout, or write one from a text source",
       "Usage: qbsutil layout FILE.lbl|FILE.rpt [--db DIR/NAME]\n"
       "       qbsutil layout FILE.lbl|FILE.rpt --from SOURCE --db DIR/NAME\n"
       "Prints the layout file's options, its lines (with their types in a report) and its items with\n"
       "their attributes. With --db the file is read as the layout designer reads it for that\n"
       "Database: fields are named, and what names a field or linked Database that is gone is dropped.\n"
       "Linked Databases open from the same folder. A file that cannot be read exits 1.\n"
       "With --from the layout is written to FILE from the text SOURCE, one statement a line (\"#\"\n"
       "begins a comment; double quotes hold blanks together):\n"
       "  options KEY=VALUE...   label: left top across lines width spaces height after skip;\n"
       "                         report: left top width lines, group1..group4=FIELD\n"
       "  line \"TEXT\"            a label line (height: the option, or the number of lines)\n"
       "  line TYPE \"TEXT\"       a report line; TYPE reporthead pagehead group1head..group4head\n"
       "                         record group4foot..group1foot pagefoot reportfoot, or sub:DATABASE\n"
       "  item NAME line=N col=C [width=W] [value=V] [type=C|N|D|T|E] [format=1-6] [decimals=D]\n"
       "       [of=FIELD] [formula=\"...\"] [trim] [absolute] [changed] [cumulative]\n"
       "NAME is a field (Field, or Database~Field of a linked Database) or a special item:\n"
       "<Calcultd> {Date} {Time} \"{Page #}\" \"{New Page}\" <Count> <Minimum> <Average> <Maximum> <Sum>.\n"
       "Columns count from 0; a field takes its type, format and widths from its definition; a\n"
       "special item needs width=W; of=FIELD is what a summary summarizes (default: its formula).\n",
       {{"db", true}, {"from", true}},
       runLayout},
      {"addin",
       "add the records of another Database",
       "Usage: qbsutil addin DIR/NAME SOURCE\n"
       "Adds every record of the Database SOURCE (a path without extension; a .dsn is accepted), in\n"
       "the order of its file, to DIR/NAME. Fields are matched by number, not by name: Numeric and Time\n"
       "values are laid into the target field's format, other values cut or padded to its width, long\n"
       "texts copied; a field that is Extended on one side only stays empty, and Capitalized fields are\n"
       "upper-cased. Prints \"N Records transferred.\". A SOURCE that does not exist, or DIR/NAME\n"
       "itself, exits 1 changing nothing. Ctrl-C stops between records; what was added stays.\n",
       {},
       runAddIn},
      {"copyout",
       "copy records into another Database",
       "Usage: qbsutil copyout DIR/NAME TARGET [--index NAME] [--conditions FILE.cnd | --where EXPR]\n"
       "Adds the records of DIR/NAME that pass the conditions (all without them), in the order of the\n"
       "index (the first by default), to the Database TARGET, converting the fields as addin does.\n"
       "A TARGET that does not exist is made first with DIR/NAME's design: its first index keeps its key\n"
       "fields and takes TARGET's name, the other indexes and the links are left out (refused with\n"
       "\"Unable to create this File.\" when a data, index or long-text file of that name exists).\n"
       "Prints \"N Records transferred.\".\n",
       {{"index", true}, {"conditions", true}, {"where", true}},
       runCopyOut},
      {"move",
       "move records into another Database",
       "Usage: qbsutil move DIR/NAME TARGET [--index NAME] [--conditions FILE.cnd | --where EXPR]\n"
       "As copyout, and each record is removed from DIR/NAME (index keys, long texts and markers with\n"
       "it) once it is in TARGET. Prints \"N Records transferred.\". Ctrl-C stops between records:\n"
       "each record is then in exactly one of the two Databases.\n",
       {{"index", true}, {"conditions", true}, {"where", true}},
       runMove},
      {"export",
       "write records to a fixed, comma, merge or dBASE file",
       "Usage: qbsutil export DIR/NAME FILE --format fixed|fixed-return|csv|word|wordperfect|dbf\n"
       "                      [--index NAME] [--conditions FILE.cnd | --where EXPR] [--international]\n"
       "Writes the records of DIR/NAME in the order of the index (the first by default), only those\n"
       "that pass the conditions when given, to FILE (replaced when it exists). fixed: each field at\n"
       "its width; fixed-return: the same with CR LF after each record; csv: texts and dates in double\n"
       "quotes (a quote inside a value is written as it is), numbers bare, separated by commas; word:\n"
       "csv after a line of field names; wordperfect: WordPerfect merge codes; dbf: a dBASE III file\n"
       "(text in code page 437). --international writes dates as dd.mm.yyyy. Prints \"N Records\n"
       "transferred.\". A FILE with a Database's extension (.dsn, .dta, .ndx, .ext) is refused.\n",
       {{"format", true}, {"index", true}, {"conditions", true}, {"where", true}},
       runExport},
      {"import",
       "add records from a fixed, comma or dBASE file",
       "Usage: qbsutil import DIR/NAME FILE --format fixed|fixed-return|csv|dbf\n"
       "Adds a record to DIR/NAME for each record of FILE, keeping every index in step. fixed: records\n"
       "of the Database's field widths; fixed-return: records as long as the file's first line; csv:\n"
       "one record a line, a value in double quotes may hold commas; dbf: a dBASE III file, columns\n"
       "matched to the fields by position, deleted records skipped. Numbers are laid into the field's\n"
       "format, dates given as dd.mm.yyyy are turned around, empty values stay empty. FILE \"-\" reads\n"
       "standard input. Prints \"N Records transferred.\". When a record cannot be written the import\n"
       "stops, says how many records it added (those are whole) and exits 2.\n",
       {{"format", true}},
       runImport},
      {"file",
       "delete, rename or copy a file or a whole Database",
       "Usage: qbsutil file delete PATH\n"
       "       qbsutil file rename PATH NEWNAME\n"
       "       qbsutil file copy PATH DEST [--data]\n"
       "PATH is a file with its extension. A design file (.dsn) stands for its whole Database: design,\n"
       "data (.dta), long texts (.ext) and index files (.ndx); those parts are never handled alone.\n"
       "delete removes the file (the Database's data file first, then the rest). rename gives the file\n"
       "NEWNAME in the same folder (a name without \"/\"); a Database, label, report or condition file\n"
       "keeps its extension and takes a name of at most 8 characters, and an index named after the\n"
       "Database takes its new name. copy makes DEST (relative to the current folder or absolute; a\n"
       "folder or a name ending in \"/\" keeps the file's name); a file without extension in DEST gets\n"
       "the source's. A Database copy gets the design, with --data the records and long texts as well,\n"
       "and its index files; indexes whose file names another Database of DEST's folder uses are left\n"
       "out, and its links are removed. A copy that fails removes what it made.\n"
       "A Database open in another program, or one with links, is not deleted or renamed; nothing is\n"
       "replaced. Refusals print the program's message and exit 1, changing nothing.\n",
       {{"data", false}},
       runFile},
      {"index",
       "rename or delete an index",
       "Usage: qbsutil index DB rename INDEX NEWNAME\n"
       "       qbsutil index DB delete INDEX\n"
       "INDEX is an index name (letter case ignored) or number. rename gives the index and its file\n"
       "NEWNAME (at most 8 characters; refused when another Database of the folder or another index\n"
       "file has that name). delete removes the index and its file; the only index is kept. A Database\n"
       "with links in use is refused (links name indexes by number). Refusals exit 1, changing\n"
       "nothing.\n",
       {},
       runIndex},
  };
  // The table is a static local, so it is built on the first call and later calls return the same
  // object. Addresses of its rows therefore stay valid until the program ends, and main relies on
  // this when it keeps a pointer to the row it found. Returning the vector by value would leave
  // that pointer dangling as soon as the lookup loop was over.
  return table;
}

}  // namespace qb::cli

// The steps build on each other: an argument must exist before it is read, the command must be
// known before its options are, and the options must be parsed before --help can be told from
// other text. Each refusal on the way returns at once, before any handler has run. For example,
// qbsutil list --tsv dir/Cards finds the row of list, takes --tsv without a value because its flag
// is false, keeps dir/Cards as the one positional argument and calls runList.
int main(int argc, char** argv) {
  using namespace qb::cli;
  // Starts after argv[0], the program's own name, so index 0 is the command and what follows
  // belongs to it: qbsutil undo dir/Cards gives "undo" and "dir/Cards". Holding std::string
  // objects makes the comparisons below go by content and not by pointer.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Has to come before any use of arguments[0], which does not exist in an empty vector. A call
  // without a command counts as refused input, so a script that lost its command sees a failure;
  // the message only points to the listing.
  if (arguments.empty()) return report(kRefused, "no command given (qbsutil --help lists the commands)");
  // Only the first argument is tested, so the general help wins over whatever comes after it:
  // qbsutil --help list prints the listing of all commands. qbsutil list --help does not match
  // here and is answered further down with the text of list. The bare word help is taken before
  // the lookup, so a command of that name in the table could not be reached.
  if (arguments[0] == "--help" || arguments[0] == "help") {
    printUsage(std::cout);
    // Help that was asked for is a success, unlike the call without arguments above, which ends as
    // a refusal.
    return kSuccess;
  }
  // Stays null when no row matches, which is how an unknown command is recognised. It points into
  // the static table and owns nothing, so there is nothing to free.
  const Command* command = nullptr;
  // The comparison is exact, letter case included: "List" and "lis" both find nothing. The loop
  // does not stop at a match, which makes no difference while the names in the table are all
  // different; with two rows of one name the later one would run. The row must be bound by
  // reference, because the address of a copy would be invalid after its turn of the loop.
  for (const Command& c : commands())
    if (arguments[0] == c.name) command = &c;
  // Nothing below may run with a null pointer, since the options, name, help text and handler are
  // all read through command. The word that was typed is repeated in the message, so a misspelling
  // can be seen.
  if (!command)
    return report(kRefused, "unknown command " + arguments[0] + " (qbsutil --help lists the commands)");
  // A list of its own for this call, so that joining the command's options to the common ones
  // changes neither the table nor a later call. For undo, whose own list is empty, it stays as it
  // is here; for list it grows by index, tsv, conditions and where.
  std::vector<OptionSpec> givenTexts = commonOptions();
  // Only the chosen row's options are joined, so the parser is not given those of other commands:
  // --tsv is among the specs for list but not among those for summary. This has to be done before
  // parsing, because the specs also tell which options take the next argument as their value.
  givenTexts.insert(givenTexts.end(), command->options.begin(), command->options.end());
  // Filled by parseArgs and then passed to the handler, which reads both the options and the
  // positional arguments from it. How many positional arguments a command needs is not checked in
  // main; handlers such as runVoid and runSummary count them first.
  Args args;
  std::string error;
  // The braces build a new vector from the second argument on, so the command's name is not among
  // the positional arguments and handlers find the Database at positional[0]. The range is empty
  // when the command stands alone, which is valid for the iterators. The parser's error text gets
  // the command's name in front, the form the handlers use for their own refusals, as in "summary:
  // give one Database".
  if (!parseArgs({arguments.begin() + 1, arguments.end()}, givenTexts, args, error))
    return report(kRefused, std::string(command->name) + ": " + error);
  // Asked after parsing, because --help is an option only where the parser takes it as one, and
  // not, for instance, after the -- that ends the options. A line the parser refuses therefore
  // reports its error even when --help is on it. Asked before the handler runs, because qbsutil
  // update --help names no Database and runUpdate would refuse it for that.
  if (args.has("help")) {
    // The command's own text comes first and the shared part closes it, so the exit statuses stand
    // at the end of every command's help. Neither part needs an open Database or a Session.
    std::cout << command->help << kCommonHelp;
    return kSuccess;
  }
  // The handler's status leaves the program unchanged. main does nothing after this call, so a
  // handler has to finish or close its own Session and report its own failures; a status returned
  // without a message would reach the user as a bare number.
  return command->run(args);
}
