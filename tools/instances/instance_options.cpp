/*
 * Builds command-line options on CLI11 and turns the outcome of a parse into an exit status. Each
 * text option pairs a check, which gives the cause of a refusal, with a callback that stores
 * accepted text through a reference into the caller's settings, so those settings must outlive the
 * parse. The defaults in the help are read from the settings when an option is added, so they have
 * to be filled in before. parse_arguments comes last: it looks for empty lists in the raw words,
 * lets CLI11 parse, and maps its exceptions to a status. Beside this, the code works out how much
 * memory the process may take.
 */
#include "tools/instances/instance_options.h"

#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace instances {
namespace {

// Taking the table by reference to array lets the compiler deduce its length, so a name added to a
// table is offered by its option without another edit.
template <std::size_t count>
std::vector<std::string> names_of(const std::string_view (&names)[count]) {
  return std::vector<std::string>(std::begin(names), std::end(names));
}

// The position of a name in its table is the number of its enumerator: names[2] gives the
// enumerator of value 2. A table must therefore list its names in the order of an enum that counts
// from 0.
template <class Enum, std::size_t count>
Enum value_of(const std::string_view (&names)[count], const std::string& name) {
  for (std::size_t i = 0; i < count; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return static_cast<Enum>(0);  // unreachable: the option's check accepts the names only
}

// An option that takes one of `names` and stores the matching enumerator in `target`.
template <class Enum, std::size_t count>
CLI::Option* add_choice(CLI::App& app, const std::string& name, Enum& target,
                        const std::string_view (&names)[count], const std::string& description) {
  // The callback keeps references, so `target` and the table must still exist when the command
  // line is parsed, long after this function has returned.
  return app
      .add_option_function<std::string>(
          name,
          [&target, &names](const std::string& value) { target = value_of<Enum>(names, value); },
          description)
      ->check(CLI::IsMember(names_of(names)))
      ->default_str(std::string(names[static_cast<std::size_t>(target)]));
}

// An option that takes one value written as text: `refusal` gives the cause of a usage error
// for a text (empty when the text is accepted), and `store` keeps an accepted one.
CLI::Option* add_text_option(CLI::App& app, const std::string& name, const std::string& description,
                             const std::string& type, const std::string& default_text,
                             std::function<std::string(const std::string&)> refusal,
                             std::function<void(const std::string&)> store) {
  // CLI11 takes an empty string from a validator as acceptance and runs the checks before the
  // callback. That is why the `store` functions can parse the text a second time without testing
  // the result.
  CLI::Validator valid([refusal](std::string& text) { return refusal(text); }, "", type);
  return app.add_option_function<std::string>(name, std::move(store), description)
      ->check(valid)
      ->type_name(type)
      ->default_str(default_text);
}

// One body serves signed and unsigned values; the type of `value` selects the parse_decimal
// overload, and with it how a minus sign is treated.
template <class Integer>
CLI::Option* add_integer(CLI::App& app, const std::string& name, Integer& value, Integer min,
                         Integer max, const std::string& description) {
  const std::string bounds = std::to_string(min) + ".." + std::to_string(max);
  return add_text_option(
      app, name, description + " (within " + bounds + ")", "INT", std::to_string(value),
      [min, max, bounds](const std::string& text) -> std::string {
        // The check parses into a local, so a refused text leaves `value` at its default.
        Integer parsed = 0;
        const decimal_status status = parse_decimal(text, parsed);
        if (status == decimal_status::not_decimal) {
          return "\"" + text + "\" is not a decimal integer within " + bounds;
        }
        // The status must be tested beside the bounds: a number too large for the type leaves
        // `parsed` at 0, which may well lie within them. With bounds 0..10, "ten" gets the message
        // above, while "11" and a number of thirty digits get this one.
        if (status == decimal_status::out_of_range || parsed < min || parsed > max) {
          return "\"" + text + "\" is not within " + bounds;
        }
        return "";
      },
      [&value](const std::string& text) { parse_decimal(text, value); });
}

// A number of seconds as written: an optional sign, digits with an optional fraction and an
// optional decimal exponent. Nothing when `text` is anything else, or too large for a double, or
// so small that it is read as 0 (a subnormal value is kept).
std::optional<double> parse_seconds(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // `body` serves to look at the first character after a minus sign; the sign itself stays in
  // `text` for strtod.
  const std::string_view body = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  // strtod also reads "inf", "nan", hexadecimal digits after "0x" and leading blanks: keep to
  // decimal.
  if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.') ||
      body.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
    return std::nullopt;
  }
  // The programs never set LC_NUMERIC, so strtod reads the "C" locale's decimal point.
  const std::string copy(text);
  char* stop = nullptr;
  // strtod sets errno on an error but does not clear it on success, so an ERANGE left by an
  // earlier call would otherwise be taken for this one's.
  errno = 0;
  const double value = std::strtod(copy.c_str(), &stop);
  // ERANGE may also be raised for a subnormal result, so it counts only when the value became 0 or
  // infinite: "1e-400" is refused, "1e-310" is kept, and a plain "0" raises no error.
  const bool range_error = errno == ERANGE && (value == 0 || !std::isfinite(value));
  // The whole text must have been used: strtod stops at the second point of "1.5.2" and before the
  // "e" of "1e", and reads nothing of a lone ".", so all three are refused.
  if (stop != copy.c_str() + copy.size() || range_error || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value + 0.0;  // -0 is 0
}

// `value` in plain decimal digits, never in exponent form: the fewest digits after the point that
// read back as `value`.
std::string plain_number(double value) {
  // The largest double has 309 digits before the point, and the smallest subnormal, about
  // 4.9e-324, needs 324 after it; both fit.
  char text[400];
  // For 0.25 the tries are "0", then "0.2", then "0.25", which reads back as equal and is
  // returned. A whole number is done at the first try, without a point.
  for (int digits = 0; digits <= 330; ++digits) {
    const int length = std::snprintf(text, sizeof text, "%.*f", digits, value);
    if (length < 0 || length >= static_cast<int>(sizeof text)) break;
    if (std::strtod(text, nullptr) == value) return text;
  }
  // Reached when a text would not fit the buffer, or when none compares equal, as for a NaN.
  return std::to_string(value);
}

// The program's name for messages: its name as run, without the folder.
std::string program_name(const CLI::App& app) {
  std::string name = app.get_name();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so nothing is erased; "bin/tool"
  // loses its first 4 characters. A name that ends in a slash becomes empty and is replaced below.
  name.erase(0, name.rfind('/') + 1);
  return name.empty() ? "program" : name;
}

// Writes `text` to standard output; on failure reports it and returns false. A standard output
// that the program found closed (and filled with /dev/null) is not written to: it fails as the
// closed descriptor would have.
bool write_output(const std::string& text, const char* what, const CLI::App& app,
                  bool stdout_closed) {
  // Set beforehand so that the message has its cause when the closed output skips the write below;
  // a write that fails sets its own errno.
  errno = EBADF;
  // The flush belongs to the test: fwrite may only fill the buffer, and an error such as a full
  // disk would then show up after success was reported.
  if (!stdout_closed && std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  // Saved first, because the calls that build and print the message may change errno.
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write the %s: %s\n", program_name(app).c_str(), what,
               std::strerror(error));
  return false;
}

// A message of the command-line parser as one line that reads on after "<program>: ".
std::string one_line(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!message.empty() && message.back() == ' ') message.pop_back();
  // The first letter is lowered only when the second is not a capital, so "Could not" becomes
  // "could not" while a word in capitals such as "INT" stays whole. The casts are needed because
  // the character functions are undefined for negative char values.
  if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
      !std::isupper(static_cast<unsigned char>(message[1]))) {
    message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  }
  return message;
}

}  // namespace

// The template stays private to this file; these two overloads are the types offered to callers.
CLI::Option* add_integer_option(CLI::App& app, const std::string& name, long long& value,
                                long long min, long long max, const std::string& description) {
  return add_integer(app, name, value, min, max, description);
}

// Here "-0" is accepted as 0, and "-1" is answered as a number outside the bounds, not as
// malformed text.
CLI::Option* add_integer_option(CLI::App& app, const std::string& name, unsigned long long& value,
                                unsigned long long min, unsigned long long max,
                                const std::string& description) {
  return add_integer(app, name, value, min, max, description);
}

// The bounds and the default go through plain_number, so that a limit of 0.001 is shown as "0.001"
// and not padded with zeros or put in exponent form.
CLI::Option* add_seconds_option(CLI::App& app, const std::string& name, double& value, double min,
                                double max, const std::string& description) {
  const std::string bounds = plain_number(min) + ".." + plain_number(max);
  return add_text_option(
      app, name, description + " (within " + bounds + ")", "SECONDS", plain_number(value),
      [min, max, bounds](const std::string& text) -> std::string {
        const auto seconds = parse_seconds(text);
        // Both bounds are themselves accepted. The empty result must be tested first, since the
        // comparisons read the value; malformed text and a number out of bounds share one message.
        if (!seconds || *seconds < min || *seconds > max) {
          return "\"" + text + "\" is not a number of seconds within " + bounds;
        }
        return "";
      },
      [&value](const std::string& text) { value = *parse_seconds(text); });
}

// The callback runs only when --k is given, so the caller's initial `k` and `k_is_n` stand
// otherwise.
CLI::Option* add_k_option(CLI::App& app, int_range& k, bool& k_is_n,
                          const std::string& description) {
  // The check and the callback share this function, so what the one accepts the other can always
  // dereference.
  const auto k_value = [](const std::string& text) -> std::optional<int_range> {
    const auto range = parse_range(text);
    // The range is parsed in 64 bits, which is what allows the 32-bit limits to be tested here. As
    // parse_range ensures low <= high, one test per end covers the whole range.
    if (!range || range->low < INT32_MIN || range->high > INT32_MAX) return std::nullopt;
    return range;
  };
  return app
      .add_option_function<std::string>(
          "--k",
          [&k, &k_is_n, k_value](const std::string& text) {
            // Written in both cases, so that a number also resets a flag that was set before; with
            // "n", `k` keeps its former value.
            k_is_n = text == "n";
            if (!k_is_n) k = *k_value(text);
          },
          description)
      ->check(CLI::Validator(
          [k_value](std::string& text) -> std::string {
            return text == "n" || k_value(text) ? ""
                                                : "\"" + text +
                                                      "\" is not n, a 32-bit integer or a range "
                                                      "LOW..HIGH (LOW <= HIGH)";
          },
          "", "K"))
      ->type_name("K")
      ->default_str(range_text(k));
}

CLI::Option* add_version_flag(CLI::App& app) {
  // The text is built when the flag is met, not now, because CLI11 takes the program's name from
  // argv[0] while parsing. PROJECT_VERSION has to be a macro for a string literal, since it is
  // joined to the " " before it.
  return app.set_version_flag(
      "--version", [&app] { return program_name(app) + " " PROJECT_VERSION; },
      "print the name and version of the program, and exit");
}

CLI::Option* add_range_option(CLI::App& app, const std::string& name, int_range& range,
                              const std::string& description, long long min, long long max) {
  return add_text_option(
      app, name, description + " (LOW..HIGH or VALUE, within " + range_text({min, max}) + ")",
      "RANGE", range_text(range),
      [min, max](const std::string& text) -> std::string {
        const auto parsed = parse_range(text);
        // A reversed range such as "5..2" and a number too large for 64 bits end here as well,
        // because parse_range returns nothing for them.
        if (!parsed) return "\"" + text + "\" is not a range LOW..HIGH (LOW <= HIGH) or a number";
        // With bounds 1..10, "0..3" fails at its low end and "8..12" at its high end.
        if (parsed->low < min || parsed->high > max) {
          return "\"" + text + "\" is not within " + range_text({min, max});
        }
        return "";
      },
      [&range](const std::string& text) { range = *parse_range(text); });
}

void add_tree_options(CLI::App& app, tree_settings& settings, const std::string& group) {
  std::vector<std::string> shapes = names_of(tree_shape_names);
  // "any" is a name for the command line only and has no enumerator; the callback below replaces
  // it, so it never reaches value_of.
  shapes.push_back("any");
  std::string initial;
  for (tree_shape shape : settings.shapes) {
    initial +=
        (initial.empty() ? "" : ",") + std::string(tree_shape_names[static_cast<int>(shape)]);
  }
  // A default list as long as the table is shown as "any" instead of all the names.
  if (settings.shapes.size() == std::size(tree_shape_names)) initial = "any";
  // CLI11 splits the value at commas and checks each item, so the callback receives known names
  // only. The delimiter is also what empty_list recognizes a list option by.
  app.add_option_function<std::vector<std::string>>(
         "--shape",
         [&settings](const std::vector<std::string>& names) {
           // The list given replaces the default instead of adding to it. Repeated names are kept
           // and act as weights: "path,path,star" fills two of three places with path.
           settings.shapes.clear();
           for (const std::string& name : names) {
             if (name == "any") {
               for (std::size_t i = 0; i < std::size(tree_shape_names); ++i) {
                 settings.shapes.push_back(static_cast<tree_shape>(i));
               }
             } else {
               settings.shapes.push_back(value_of<tree_shape>(tree_shape_names, name));
             }
           }
         },
         "shape of the trees (see below), or a comma-separated list of shapes to draw one from "
         "per instance; any: all of them")
      ->delimiter(',')
      ->check(CLI::IsMember(shapes))
      ->default_str(initial)
      ->group(group);
  // The upper bound keeps n within an int, to which draw_tree casts it.
  add_range_option(app, "--n", settings.n, "number of vertices", 1, 1 << 30)->group(group);
  add_range_option(app, "--k", settings.k, "the parameter K", INT32_MIN, INT32_MAX)->group(group);
  // 0 is passed on as it is, and each_parent reads it as n/2; a count above n-1 is cut down there,
  // since n is not known yet.
  add_integer_option(app, "--leaves", settings.leaves, 0, 1 << 30,
                     "leaves of a broom's star, 0 for n/2")
      ->group(group);
  app.add_flag("--relabel", settings.relabel,
               "renumber the vertices of every tree, so that parents may exceed children")
      ->group(group);
}

void add_word_options(CLI::App& app, word_settings& settings, const std::string& group) {
  add_choice(app, "--alphabet", settings.kind, alphabet_names, "bytes of the words (see below)")
      ->group(group);
  add_choice(app, "--order", settings.order, word_order_names,
             "order of the bytes: as drawn, sorted by byte value, or the first byte repeated")
      ->group(group);
  // A length of 0 is allowed and gives an empty word; the upper bound keeps the length within the
  // int that make_word takes.
  add_range_option(app, "--length", settings.length, "number of bytes", 0, 1 << 30)->group(group);
}

// Nothing ties these lines to each_parent and make_tree: a change to a shape there, such as the 4
// of hubs, has to be repeated here by hand.
const char* const tree_shapes_help =
    "Tree shapes (vertex 1 is the root):\n"
    "  random       the parent of vertex i is uniform in 1..i-1\n"
    "  path         the parent of vertex i is i-1\n"
    "  star         every vertex hangs below the root\n"
    "  caterpillar  a path of n/2 vertices, the others below random path vertices\n"
    "  broom        a path ending in a star of --leaves leaves\n"
    "  binary       the parent of vertex i is i/2\n"
    "  hubs         the parent of vertex i is uniform in 1..min(i-1, 4)\n"
    "  relabelled   a random tree renumbered: parents may exceed children\n"
    "  arbitrary    every parent uniform in 1..n: cycles may form, and the root does not\n"
    "               reach the vertices on them or below them\n";

// These lines follow the ranges in alphabet_bytes and have to be changed together with them.
const char* const alphabets_help =
    "Alphabets (whitespace bytes never occur in a word):\n"
    "  letters      a..z\n"
    "  abc          a, b and c\n"
    "  digits       0..9\n"
    "  admissible   every byte below 0x7B (\"{\")\n"
    "  bytes        every byte\n";

namespace {

// The memory limit of this process's control group (version 2, or the memory controller of
// version 1), or 0 when there is none.
unsigned long long control_group_limit() {
  std::ifstream groups("/proc/self/cgroup");
  unsigned long long lowest = 0;
  // A line reads "id:controllers:path". For "0::/app" the colons are at 1 and 2, the controllers
  // are empty, and the file becomes /sys/fs/cgroup/app/memory.max. Only the first two colons split
  // the line, so the path may contain more.
  for (std::string line; std::getline(groups, line);) {
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    std::string file;
    // An empty controller list marks the version 2 hierarchy.
    if (controllers.empty()) {
      file = "/sys/fs/cgroup" + path + "/memory.max";
    } else if (controllers == "memory") {
      file = "/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes";
    } else {
      continue;
    }
    std::ifstream limit(file);
    unsigned long long bytes = 0;
    // A file that is absent or holds the word "max" yields no number and so counts as no limit.
    // While `lowest` is 0 nothing has been found yet, so the first limit is taken whatever its
    // size.
    if (limit >> bytes && bytes > 0 && (lowest == 0 || bytes < lowest)) lowest = bytes;
  }
  return lowest;
}

// The option library's message about an option given more than once ("--seed: At Most 1
// required but received 2") in words of our own; any other message as it is.
std::string own_words(const std::string& message) {
  const std::string library = ": At Most 1 required but received ";
  // "--seed: At Most 1 required but received 2" becomes "--seed is given twice; give it once"; a
  // count of 3 gives "3 times". The match depends on CLI11's exact wording, and a different
  // wording passes through unchanged.
  const std::size_t at = message.find(library);
  if (at == std::string::npos) return message;
  const std::string times = message.substr(at + library.size());
  return message.substr(0, at) + " is given " + (times == "2" ? "twice" : times + " times") +
         "; give it once";
}

}  // namespace

usable_memory memory_available() {
  usable_memory usable;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 for a value it cannot tell; the result then keeps its 0 bytes, which
  // callers must read as unknown.
  if (pages <= 0 || page_size <= 0) return usable;
  // Both factors are widened before the product, which could overflow where long has 32 bits.
  usable.bytes =
      static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
  usable.whose = "this machine's";
  rlimit space{};
  // A limit takes over only when it is strictly smaller, and `whose` changes together with
  // `bytes`. With 16 GB of memory, an 8 GB address space and a 4 GB group, the group's 4 GB remain
  // at the end.
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY &&
      space.rlim_cur < usable.bytes) {
    usable.bytes = space.rlim_cur;
    usable.whose = "the address-space limit's";
  }
  if (const unsigned long long group = control_group_limit(); group > 0 && group < usable.bytes) {
    usable.bytes = group;
    usable.whose = "the control group's";
  }
  return usable;
}

std::string gigabytes(unsigned long long bytes) {
  char text[32];
  // The unit is 10^9 bytes, not 2^30: 11811160064 bytes, which is 11 * 2^30, print as "11.8 GB".
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

namespace {

// The first list option (one that splits its value at commas) given a value of commas alone,
// as "--programs VALUE" or "--programs=VALUE": the option and the value. CLI11 drops the empty
// items of such a value and would take the next word of the command line in their place.
std::optional<std::pair<std::string, std::string>> empty_list(const CLI::App& app, int argc,
                                                              char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view word = argv[i];
    // After "--" the words are no longer options.
    if (word == "--") break;
    if (word.rfind("--", 0) != 0) continue;
    const std::size_t equals = word.find('=');
    const std::string name(word.substr(0, equals));
    const CLI::Option* option = app.get_option_no_throw(name);
    // Unknown names are skipped here and left for CLI11 to report.
    if (option == nullptr || option->get_delimiter() != ',') continue;
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc && argv[i + 1] != nullptr) {
      value = argv[i + 1];
    } else {
      continue;
    }
    // A value of at least one comma and nothing else matches: ",," does, while ",path" and an
    // empty value do not.
    if (!value.empty() && value.find_first_not_of(',') == std::string_view::npos) {
      return std::pair{name, std::string(value)};
    }
  }
  return std::nullopt;
}

}  // namespace

int parse_arguments(CLI::App& app, int argc, char** argv, int closed_descriptors) {
  const bool stdout_closed = (closed_descriptors & (1 << STDOUT_FILENO)) != 0;
  if (const auto empty = empty_list(app, argc, argv)) {
    // The app has not parsed yet, so program_name could not find the name in it.
    std::string name = argv[0] != nullptr ? argv[0] : "";  // as CLI11 names the program
    name.erase(0, name.rfind('/') + 1);
    std::fprintf(stderr, "%s: %s: \"%s\" is a list of no names\n", name.c_str(),
                 empty->first.c_str(), empty->second.c_str());
    return 2;
  }
  try {
    if (argc > 0 && argv[0] != nullptr) {
      app.parse(argc, argv);
    } else {
      // Parsing an empty list still lets CLI11 apply its own rules, such as options that are
      // required.
      std::vector<std::string> none;  // no program name given
      app.parse(none);
    }
  } catch (const CLI::CallForHelp&) {
    // The help, all-help and version exceptions derive from ParseError, so their handlers must
    // stand before the general one, which would otherwise catch them.
    return write_output(app.help(), "help", app, stdout_closed) ? 0 : 2;
  } catch (const CLI::CallForAllHelp&) {
    return write_output(app.help("", CLI::AppFormatMode::All), "help", app, stdout_closed) ? 0 : 2;
  } catch (const CLI::CallForVersion& version) {
    return write_output(std::string(version.what()) + "\n", "version", app, stdout_closed) ? 0 : 2;
  } catch (const CLI::ParseError& error) {
    // Any other exception that CLI11 counts as success ends the program quietly.
    if (error.get_exit_code() == 0) return 0;
    std::fprintf(stderr, "%s: %s\n", program_name(app).c_str(),
                 one_line(own_words(error.what())).c_str());
    return 2;
  }
  // No exit status is negative, so -1 cannot be mistaken for one.
  return -1;
}

}  // namespace instances
