/*
 * Declares the shared options on a CLI11 parser and turns what was parsed into a measured_options.
 * The add_ methods bind an option to a field of options_, or to a private string when its text
 * needs more work, so they have to run before parse. After CLI11 is done, parse converts the
 * alphabet and cost names, splits the lists if the parser has not, and ends with the checks across
 * options. A failed check prints one line through refuse, whose false becomes exit status 2.
 * generator_runs reads the words that parse stored, so it comes after it.
 */
#include "tools/measuring/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>

#include "tools/generator/command_line.h"
#include "tools/generator/generator.h"
#include "tools/instances/instance_options.h"

namespace measuring {
namespace {

// Taking the array by reference lets its length be deduced. The vector's range constructor makes
// an owned string of each view, a conversion that string_view allows only explicitly.
template <std::size_t count>
std::vector<std::string> all_names(const std::string_view (&names)[count]) {
  return std::vector<std::string>(std::begin(names), std::end(names));
}

// The predefined shapes of a family: every tree shape but arbitrary (most of its vertices are
// unreachable, and it is only taken on request), or every order of the words.
std::vector<std::string> predefined_shapes(bool trees) {
  if (!trees) return all_names(instances::word_order_names);
  std::vector<std::string> names;
  for (const std::string_view name : instances::tree_shape_names) {
    if (name != "arbitrary") names.emplace_back(name);
  }
  return names;
}

}  // namespace

// The parser, the options and the tool's name are held by reference or pointer, not copied, so
// they must outlive this object.
command_line::command_line(CLI::App& app, measured_options& options, const char* tool,
                           lists reading)
    : app_(app), options_(options), tool_(tool), reading_(reading) {}

void command_line::add_family() {
  app_.add_option("--family", family_,
                  "instances: tree (for the tree counters) or word (for the preorder programs)")
      ->required()
      ->check(CLI::IsMember({"tree", "word"}));
}

void command_line::add_programs(const std::string& more) {
  const std::string help = "one or more programs, comma-separated: names in the folder of " +
                           std::string(tool_) + ", or paths (with a /)" + more;
  CLI::Option* option = reading_ == lists::split_by_parser
                            ? app_.add_option("--programs", options_.programs, help)->delimiter(',')
                            : app_.add_option("--programs", programs_, help);
  option->required()->type_name("PROGRAM[,...]");
}

void command_line::add_shape(const std::string& help) {
  CLI::Option* option = reading_ == lists::split_by_parser
                            ? app_.add_option("--shape", options_.shapes, help)->delimiter(',')
                            : app_.add_option("--shape", shapes_, help);
  option->type_name("SHAPE[,...]");
}

void command_line::add_k(const std::string& help) {
  instances::add_k_option(app_, options_.k, options_.k_is_n, help);
}

// The cap of 1 << 30 keeps the count within the int that instances::make_tree takes.
void command_line::add_leaves() {
  instances::add_integer_option(app_, "--leaves", options_.leaves, 0, 1 << 30,
                                "leaves of a broom's star, 0 for n/2");
}

void command_line::add_alphabet(const std::string& more) {
  app_.add_option("--alphabet", alphabet_, "bytes of the words (as instance_gen takes them)" + more)
      ->check(CLI::IsMember(all_names(instances::alphabet_names)))
      ->default_str(alphabet_);
}

void command_line::add_generator(const std::string& more) {
  app_.add_option("--generator", generator_command_,
                  "a program of your own that prints one instance of the family: 'COMMAND "
                  "ARG...', split as a shell splits words and run without a shell; {n} becomes "
                  "the size and {seed} the seed (added last when missing)" +
                      more)
      ->type_name("'COMMAND {n} ...'");
}

void command_line::add_seed(const std::string& help) {
  instances::add_integer_option(app_, "--seed", options_.seed, 0, ULLONG_MAX, help);
}

void command_line::add_cost(const std::string& help) {
  app_.add_option("--cost", cost_, help)
      ->check(CLI::IsMember(all_names(meter::cost_names)))
      ->default_str(cost_);
}

void command_line::add_runs(const std::string& help) {
  instances::add_integer_option(app_, "--runs", options_.runs, 1, 1000, help);
}

void command_line::add_timeout(const std::string& help) {
  instances::add_seconds_option(app_, "--timeout", options_.timeout, 0.001, 1e9, help);
}

// The default is stored before the option is declared, so it stands when --jobs is absent. The
// empty default_str keeps the number out of the help, whose own words name it.
void command_line::add_jobs(long long jobs, const std::string& help) {
  options_.jobs = jobs;
  instances::add_integer_option(app_, "--jobs", options_.jobs, 1, 1024, help)->default_str("");
}

// Zero, the field's initial value, means no limit and lies below the range, so it is reached only
// by leaving the option out.
void command_line::add_memory() {
  instances::add_integer_option(app_, "--memory", options_.memory_mib, 1, 1LL << 30,
                                "address-space limit of each program run, in MiB (as ulimit -v "
                                "sets it); running out of it is a failure; under valgrind it "
                                "limits valgrind too")
      ->default_str("");
}

void command_line::add_quiet_and_version() {
  app_.add_flag("--quiet", options_.quiet, "no progress line on standard error");
  instances::add_version_flag(app_);
}

std::string command_line::shapes_help() {
  return std::string(instances::tree_shapes_help) +
         "\n"
         "Word orders: random, rising, falling, constant (the first byte repeated).\n"
         "\n";
}

// Counts occurrences on the command line, so --k 3 is given even though 3 is the default. CLI11
// throws for a name that was never declared, so a tool has to declare each option that
// check_together asks about.
bool command_line::given(const char* option) const {
  return app_.count(option) > 0;
}

bool command_line::refuse(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", tool_, message.c_str());
  return false;
}

// The lists are split here, so that a list of commas alone is refused and never takes the next
// option as its value.
bool command_line::split(const char* option, const std::string& text,
                         std::vector<std::string>& names) const {
  names.clear();
  // Each turn takes the piece up to the next comma. For "a," the second turn starts at the end of
  // the text, where substr yields an empty piece rather than throwing, and the list is refused;
  // "a,b" gives a and b.
  for (std::size_t from = 0;;) {
    const std::size_t comma = text.find(',', from);
    names.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (names.back().empty()) {
      return refuse(std::string(option) + ": \"" + text + "\" has an empty name in its list");
    }
    if (comma == std::string::npos) return true;
    from = comma + 1;
  }
}

// The shapes given, each known to the family and given once; every shape when none is given.
bool command_line::check_shapes() {
  const std::vector<std::string> known = predefined_shapes(options_.trees);
  if (options_.shapes.empty()) {
    options_.shapes = known;
    return true;
  }
  for (auto shape = options_.shapes.begin(); shape != options_.shapes.end(); ++shape) {
    const bool listed = std::find(known.begin(), known.end(), *shape) != known.end();
    // The known names double as the default list and leave out arbitrary, so trees accept it here
    // by name.
    if (!listed && !(options_.trees && *shape == "arbitrary")) {
      std::string names;
      for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
      return refuse("--shape: \"" + *shape + "\" is not a shape of --family " + family_ + " (" +
                    names + (options_.trees ? ", arbitrary" : "") + ")");
    }
    // The search covers only the entries before this one and returns the current position when
    // none matches. In star,path,star the third entry finds the first, so the list is refused.
    if (std::find(options_.shapes.begin(), shape, *shape) != shape) {
      return refuse("--shape: \"" + *shape + "\" is given twice");
    }
  }
  return true;
}

// The checks that need more than one of the shared options; false after a usage error.
bool command_line::check_together(std::initializer_list<const char*> paths) {
  // Set before the checks below, because they and check_shapes read it; add_family admits only
  // tree and word.
  options_.trees = family_ == "tree";
  if (given("--generator")) {
    const generators::split_words split = generators::split_command(generator_command_);
    if (!split.error.empty()) return refuse("--generator: " + split.error);
    for (const char* option : {"--shape", "--k", "--leaves", "--alphabet"}) {
      if (given(option)) return refuse(std::string(option) + " does not apply with --generator");
    }
    options_.generator_words = split.words;
    // This name is in neither family's list, so check_shapes has to be skipped below when a
    // generator is given.
    options_.shapes = {"generator"};
  }
  if (!options_.trees) {
    for (const char* option : {"--k", "--leaves"}) {
      if (given(option)) return refuse(std::string(option) + " applies to --family tree");
    }
  } else if (given("--alphabet")) {
    return refuse("--alphabet applies to --family word");
  }
  if (!given("--generator") && !check_shapes()) return false;
  for (const char* option : paths) {
    if (given(option) && app_.get_option(option)->as<std::string>().empty()) {
      return refuse(std::string(option) + ": the path is empty");
    }
  }
  return true;
}

int command_line::parse(int argc, char** argv, int closed_descriptors,
                        std::initializer_list<const char*> paths) {
  if (const int status = instances::parse_arguments(app_, argc, argv, closed_descriptors);
      status >= 0) {
    return status;
  }
  // The index of a name is cast to the enum, so alphabet_names must keep the enum's order: digits,
  // at index 2, becomes alphabet::digits.
  for (std::size_t i = 0; i < std::size(instances::alphabet_names); ++i) {
    if (instances::alphabet_names[i] == alphabet_) {
      options_.kind = static_cast<instances::alphabet>(i);
    }
  }
  // The dereference relies on add_cost admitting only names from cost_names, and on the initial
  // "cpu" being one of them.
  options_.cost = *meter::cost_named(cost_);
  if (reading_ == lists::empty_names_refused) {
    if (!split("--programs", programs_, options_.programs)) return 2;
    // An empty text would be refused by split, so an omitted --shape must not reach it; the shapes
    // then stay empty and check_shapes fills in the defaults.
    if (given("--shape") && !split("--shape", shapes_, options_.shapes)) return 2;
  }
  return check_together(paths) ? -1 : 2;
}

int command_line::output_status(int closed_descriptors) const {
  // STDOUT_FILENO is 1, so the mask is 2: a value of 5 (descriptors 0 and 2 closed) lets the tool
  // go on, while 2 ends it.
  if ((closed_descriptors & (1 << STDOUT_FILENO)) == 0) return -1;
  std::fprintf(stderr, "%s: cannot write the result: standard output is closed\n", tool_);
  return 2;
}

bool command_line::generator_runs() const {
  if (options_.generator_words.empty()) return true;
  std::string problem;
  if (generators::generator(options_.generator_words, options_.timeout, options_.trees)
          .resolve(problem)
          .empty()) {
    return refuse("--generator: " + problem);
  }
  return true;
}

}  // namespace measuring
