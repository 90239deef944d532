// slowest as a user runs it, judged by what it prints against its own --json copy: the head of
// every cost, the cost of one memory sample, the ratio and the shape of the found line, whether
// the instance found came from the search, and the elapsed-time backstop of --timeout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/crosscheck_support.h"
#include "tools/meter/meter.h"

namespace {

using testing_support::program_path;
using testing_support::script;
using testing_support::temp_folder;

process::child_result run_slowest(const std::vector<std::string>& args) {
  return testing_support::run_tool_guarded("slowest", args);
}

struct shape_entry {
  std::string name;
  double cost;
};

// What the --json copy says: the cost of every shape, and of the instance found.
struct json_copy {
  std::vector<shape_entry> shapes;
  double found = -1;
  double measured_again = -1;  // the median ratio of the paired runs, under a cost that varies
  std::string by_search;

  const shape_entry& costliest() const {
    return *std::max_element(
        shapes.begin(), shapes.end(),
        [](const shape_entry& a, const shape_entry& b) { return a.cost < b.cost; });
  }
};

// The number that follows `key` in `text` from `from` on, and where it ends; -1 when there is none.
double number_after(const std::string& text, const std::string& key, std::size_t& from) {
  const std::size_t at = text.find(key, from);
  if (at == std::string::npos) return -1;
  char* end = nullptr;
  const double value = std::strtod(text.c_str() + at + key.size(), &end);
  from = static_cast<std::size_t>(end - text.c_str());
  return value;
}

json_copy read_json(const std::string& text) {
  json_copy copy;
  const std::string key = "{\"shape\": \"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    const std::size_t name = at + key.size();
    at = text.find('"', name);
    if (at == std::string::npos) break;
    const double cost = number_after(text, "\"cost\": ", at);
    copy.shapes.push_back({text.substr(name, text.find('"', name) - name), cost});
  }
  std::size_t at = 0;
  copy.found = number_after(text, "\"found\": {\"cost\": ", at);
  std::size_t ratio_at = at;
  copy.measured_again = number_after(text, "\"ratio\": {\"median\": ", ratio_at);
  const std::string flag = ", \"by_search\": ";
  if (const std::size_t by = text.find(flag, at); by != std::string::npos) {
    copy.by_search =
        text.substr(by + flag.size(), text.find(',', by + flag.size()) - by - flag.size());
  }
  return copy;
}

// The ratio of a line, "5.4x " or "37x ": the number before the first 'x' that follows a digit
// and comes before a space; -1 when there is none.
double ratio_in(const std::string& line) {
  for (std::size_t x = 1; x + 1 < line.size(); ++x) {
    if (line[x] != 'x' || line[x + 1] != ' ' ||
        !std::isdigit(static_cast<unsigned char>(line[x - 1])))
      continue;
    std::size_t start = x;
    while (start > 0 &&
           (std::isdigit(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '.'))
      --start;
    return std::strtod(line.substr(start, x - start).c_str(), nullptr);
  }
  return -1;
}

// The report's line that starts with "found: ".
std::string found_line(const std::string& out) {
  const std::size_t at = out.find("\nfound: ");
  if (at == std::string::npos) return "";
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The first shape of the copy named after "slowest" in the line.
std::string named_slowest(const std::string& line, const json_copy& copy) {
  const std::size_t after = line.find("slowest");
  std::string named;
  std::size_t first = std::string::npos;
  for (const shape_entry& s : copy.shapes) {
    const std::size_t at = after == std::string::npos ? after : line.find(s.name, after);
    if (at < first) {
      first = at;
      named = s.name;
    }
  }
  return named;
}

// The head names the cost, and the median of the runs for the costs that vary from run to run.
TEST(SlowestHead, EveryCost) {
  const struct {
    const char* cost;
    const char* head;  // what the line "cost: ..." holds
    bool median;
  } cases[] = {
      {"cpu", "CPU time", true},
      {"wall", "wall-clock time", true},
      {"memory", "memory", false},
      {"instructions", "instructions", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cost);
    if (std::string(c.cost) == "instructions" &&
        !meter::meter(meter::cost::instructions).problem().empty()) {
      continue;  // (no instruction counter here: a usage error, tested with growth)
    }
#ifdef SANITIZE_BUILD
    // A sanitized program does not run under valgrind, and slowest says it cannot measure it.
    if (std::string(c.cost) == "instructions" &&
        meter::meter(meter::cost::instructions).counting() == meter::counter::valgrind) {
      continue;
    }
#endif
    const process::child_result r =
        run_slowest({"--family", "tree", "--programs", "tree_count_pairs", "--n", "10", "--cost",
                     c.cost, "--evaluations", "1", "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    const std::size_t at = r.out.kept.find("\ncost: ");
    ASSERT_NE(at, std::string::npos) << r.out.kept;
    const std::string head = r.out.kept.substr(at + 1, r.out.kept.find('\n', at + 1) - at - 1);
    EXPECT_NE(head.find(c.head), std::string::npos) << head;
    EXPECT_EQ(head.find("the median of 3 runs") != std::string::npos, c.median) << head;
  }
}

// Under --cost memory each instance is one sample, the check's own run: every shape costs what
// the program touches, 64 MiB and more. Its cost does not depend on the instance, so nothing
// the search finds costs more than the shapes.
TEST(SlowestCli, OneSampleOfMemoryAndNothingFoundBeyondTheShapes) {
  temp_folder folder;
  const std::string json = folder.path() + "/search.json";
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs", program_path("touch_memory"), "--n", "12",
                   "--cost", "memory", "--evaluations", "20", "--quiet", "--json", json});
  ASSERT_EQ(r.exit_code, 0) << r.err.kept;
  const json_copy copy = read_json(folder.read("search.json"));
  ASSERT_FALSE(copy.shapes.empty()) << folder.read("search.json");
  for (const shape_entry& s : copy.shapes) EXPECT_GE(s.cost, 65536) << s.name;
  EXPECT_EQ(copy.by_search, "false");
}

// The spider variant, searched beyond its shapes: the found line gives the instance's cost as a
// multiple of the costliest shape's (measured again in pairs, as the copy's ratio says), names
// that shape, and the copy says the search found it.
// With as many evaluations as there are shapes, nothing is searched, and the line names the
// costliest shape too.
TEST(SlowestCli, TheFoundLineAgreesWithTheJsonCopy) {
  const std::string programs = program_path("tree_count_pairs_slow_spiders") + ",tree_count_pairs";
  const struct {
    const char* evaluations;
    const char* by_search;
  } cases[] = {{"300", "true"}, {"8", "false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evaluations);
    temp_folder folder;
    const std::string json = folder.path() + "/search.json";
    const process::child_result r =
        run_slowest({"--family", "tree", "--programs", programs, "--n", "40", "--evaluations",
                     c.evaluations, "--runs", "1", "--jobs", "2", "--quiet", "--json", json});
    ASSERT_EQ(r.exit_code, 0) << r.err.kept;
    const json_copy copy = read_json(folder.read("search.json"));
    ASSERT_EQ(copy.shapes.size(), 8u) << folder.read("search.json");
    EXPECT_EQ(copy.by_search, c.by_search);
    const std::string line = found_line(r.out.kept);
    ASSERT_FALSE(line.empty()) << r.out.kept;
    EXPECT_EQ(named_slowest(line, copy), copy.costliest().name) << line;
    if (copy.by_search != "true") continue;
    // Under CPU time the line gives the ratio measured again in pairs, as the copy does.
    const double expected =
        copy.measured_again > 0 ? copy.measured_again : copy.found / copy.costliest().cost;
    // Two digits are shown, or none after the point from 10 on.
    EXPECT_NEAR(ratio_in(line), expected, std::max(0.05, expected * 0.05)) << line;
  }
}

// --timeout limits CPU time; the clock is only a backstop at three times it, so a program that
// waits longer than the timeout, using almost no CPU, passes.
TEST(SlowestCli, WaitingLongerThanTheTimeoutPasses) {
  const script waits("sleep 1.5\nexec " + program_path("tree_count_pairs") + "\n");
  const process::child_result r =
      run_slowest({"--family", "tree", "--programs", waits.path(), "--n", "5", "--evaluations", "1",
                   "--runs", "1", "--timeout", "1", "--quiet"});
  EXPECT_EQ(r.exit_code, 0) << r.out.kept << r.err.kept;
}

}  // namespace
