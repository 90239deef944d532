// instance_gen as a user runs it, and the option readers that instance_gen and crosscheck share:
// every number is decimal, every usage error is one line "instance_gen: <cause>" naming the option
// and its range, and output that cannot be written or an instance too large to hold ends with a
// message.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process.h"
#include "tools/instances/instance_options.h"
#include "tools/instances/instances.h"
#include "tools/process/child_process.h"

namespace {

using testing_support::program_path;

testing_support::process_result run_gen(const std::vector<std::string>& args) {
  return testing_support::run_path(program_path("instance_gen"), args);
}

// Runs the shell script `script`, in which "$0" is the path of instance_gen: for redirections and
// limits.
testing_support::process_result run_gen_in_shell(const std::string& script) {
  return testing_support::run_path("/bin/sh", {"-c", script, program_path("instance_gen")});
}

struct usage_case {
  std::vector<std::string> args;
  const char* message;  // all of standard error
};

TEST(InstanceGen, UsageErrorsAreOneLineNamingTheOptionAndRange) {
  const usage_case cases[] = {
      {{"--seed", "0x1f", "tree"},
       "instance_gen: --seed: \"0x1f\" is not a decimal integer within 0..18446744073709551615\n"},
      {{"--seed", "-1", "tree"},
       "instance_gen: --seed: \"-1\" is not within 0..18446744073709551615\n"},
      {{"--seed", "99999999999999999999", "tree"},
       "instance_gen: --seed: \"99999999999999999999\" is not within 0..18446744073709551615\n"},
      {{"--seed", "", "tree"},
       "instance_gen: --seed: \"\" is not a decimal integer within 0..18446744073709551615\n"},
      {{"--seed", "1e3", "tree"},
       "instance_gen: --seed: \"1e3\" is not a decimal integer within 0..18446744073709551615\n"},
      {{"tree", "--leaves", "-1"}, "instance_gen: --leaves: \"-1\" is not within 0..1073741824\n"},
      {{"tree", "--leaves", "010x"},
       "instance_gen: --leaves: \"010x\" is not a decimal integer within 0..1073741824\n"},
      {{"tree", "--n", "0"}, "instance_gen: --n: \"0\" is not within 1..1073741824\n"},
      // Both ends of a range are checked against the option's limits.
      {{"tree", "--n", "1..1073741825"},
       "instance_gen: --n: \"1..1073741825\" is not within 1..1073741824\n"},
      {{"tree", "--k", "0..3000000000"},
       "instance_gen: --k: \"0..3000000000\" is not within -2147483648..2147483647\n"},
      {{"tree", "--k", "-3000000000..0"},
       "instance_gen: --k: \"-3000000000..0\" is not within -2147483648..2147483647\n"},
      {{"tree", "--n", "0x10"},
       "instance_gen: --n: \"0x10\" is not a range LOW..HIGH (LOW <= HIGH) or a number\n"},
      {{"tree", "--shape", "cycle"},
       "instance_gen: --shape: cycle not in "
       "{random,path,star,caterpillar,broom,binary,hubs,relabelled,arbitrary,any}\n"},
      {{"word", "--alphabet", "zz"},
       "instance_gen: --alphabet: zz not in {letters,abc,digits,admissible,bytes}\n"},
      {{"tree", "--bogus"}, "instance_gen: the following argument was not expected: --bogus\n"},
      {{"tree", "extra"}, "instance_gen: the following argument was not expected: extra\n"},
      {{"--seed"}, "instance_gen: --seed: 1 required INT missing\n"},
      {{}, "instance_gen: a subcommand is required\n"},
      {{"--seed", "1", "--seed", "2", "tree"},
       "instance_gen: --seed is given twice; give it once\n"},
      {{"tree", "--n", "3", "--n", "4", "--n", "5"},
       "instance_gen: --n is given 3 times; give it once\n"},
  };
  for (const usage_case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = run_gen(c.args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

TEST(InstanceGen, NumbersAreDecimalWithLeadingZeros) {
  const auto tree = [](std::vector<std::string> args) {
    args.insert(args.begin(), "tree");
    const auto result = run_gen(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result.out;
  };
  EXPECT_EQ(tree({"--seed", "010", "--n", "20"}), tree({"--seed", "10", "--n", "20"}));
  EXPECT_EQ(tree({"--seed", "+10", "--n", "20"}), tree({"--seed", "10", "--n", "20"}));
  EXPECT_NE(tree({"--seed", "010", "--n", "20"}), tree({"--seed", "8", "--n", "20"}));
  EXPECT_EQ(tree({"--shape", "path", "--n", "010", "--k", "-03"}), "10 -3\n1 2 3 4 5 6 7 8 9\n");
  EXPECT_EQ(tree({"--shape", "broom", "--n", "6", "--leaves", "03"}), "6 3\n1 2 3 3 3\n");
  // The whole range of the seed is taken.
  EXPECT_NE(tree({"--seed", "18446744073709551615"}), "");
  EXPECT_NE(tree({"--seed", "0"}), "");
}

TEST(InstanceGen, VersionAndHelp) {
  const auto version = run_gen({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "instance_gen " PROJECT_VERSION "\n");
  const auto help = run_gen({"tree", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--leaves INT"), std::string::npos) << help.out;
}

// Help or version that cannot be written is a failure, not status 0.
TEST(InstanceGen, UnwritableHelpIsReported) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"exec \"$0\" --help > /dev/full",
       "instance_gen: cannot write the help: No space left on device\n"},
      {"exec \"$0\" tree --help >&-", "instance_gen: cannot write the help: Bad file descriptor\n"},
      {"exec \"$0\" --version > /dev/full",
       "instance_gen: cannot write the version: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = run_gen_in_shell(c.script);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, c.message);
  }
}

// A program that found standard output closed at start and put /dev/null in its place (crosscheck
// does) still fails to write the help and the version, with the closed descriptor's cause.
TEST(OptionReaders, HelpAndVersionFailOnAClosedStandardOutput) {
  for (const char* flag : {"--help", "--version"}) {
    SCOPED_TRACE(flag);
    CLI::App app("test", "crosscheck");
    instances::add_version_flag(app);
    std::string name = "crosscheck";
    std::string option = flag;
    char* argv[] = {name.data(), option.data(), nullptr};
    testing::internal::CaptureStderr();
    const int status = instances::parse_arguments(app, 2, argv, 1 << 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, std::string("crosscheck: cannot write the ") +
                       (flag[2] == 'h' ? "help" : "version") + ": Bad file descriptor\n");
  }
}

struct failure_case {
  const char* script;   // "$0" is instance_gen
  int status;           // of the script
  const char* message;  // all of standard error
};

// Output that cannot be written names the cause; SIGPIPE ends instance_gen like any filter.
TEST(InstanceGen, OutputFailuresAreNamed) {
  const failure_case cases[] = {
      {"exec \"$0\" tree --shape path --n 3000000 > /dev/full", 1,
       "instance_gen: cannot write the instance: No space left on device\n"},
      {"exec \"$0\" tree --shape relabelled --n 300000 > /dev/full", 1,
       "instance_gen: cannot write the instance: No space left on device\n"},
      {"exec \"$0\" word --length 3000000 > /dev/full", 1,
       "instance_gen: cannot write the instance: No space left on device\n"},
      {"exec \"$0\" tree --n 5 >&-", 1,
       "instance_gen: cannot write the instance: Bad file descriptor\n"},
      {"(\"$0\" tree --shape path --n 3000000; echo $? >&2) | head -c1 > /dev/null", 0,
       "141\n"},  // 128 + SIGPIPE
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = run_gen_in_shell(c.script);
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_EQ(result.err, c.message);
  }
}

#ifndef SANITIZE_BUILD  // (the address sanitizer's shadow memory does not fit under a limit)
// Under an address-space limit an instance too large to hold ends with one line, and a tree
// that needs no renumbering is written without being held.
TEST(InstanceGen, LargeInstancesUnderAMemoryLimit) {
  const failure_case cases[] = {
      {"ulimit -v 65536; exec \"$0\" tree --shape relabelled --n 1073741824 > /dev/null", 1,
       "instance_gen: out of memory: the instance is too large to hold\n"},
      {"ulimit -v 65536; exec \"$0\" tree --relabel --n 100000000 > /dev/null", 1,
       "instance_gen: out of memory: the instance is too large to hold\n"},
      {"ulimit -v 65536; exec \"$0\" word --length 1073741824 > /dev/null", 1,
       "instance_gen: out of memory: the instance is too large to hold\n"},
      {"ulimit -v 65536; exec \"$0\" tree --shape path --n 20000000 > /dev/null", 0, ""},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = run_gen_in_shell(c.script);
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_EQ(result.err, c.message);
  }
}
#endif

// A tree written vertex by vertex is the instance that crosscheck holds and shrinks.
TEST(InstanceGen, WrittenTreeIsTheHeldInstance) {
  for (std::size_t shape = 0; shape < std::size(instances::tree_shape_names); ++shape) {
    for (const bool relabel : {false, true}) {
      for (unsigned long long seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(std::string(instances::tree_shape_names[shape]) + " seed " +
                     std::to_string(seed) + (relabel ? " relabelled" : ""));
        instances::tree_settings settings;
        settings.shapes = {static_cast<instances::tree_shape>(shape), instances::tree_shape::path};
        settings.n = {1, seed < 10 ? 8 : 300};
        settings.k = {-4, 9};
        settings.leaves = static_cast<long long>(seed % 5);
        settings.relabel = relabel;
        std::mt19937_64 held_rng(seed);
        std::mt19937_64 written_rng(seed);
        const instances::tree_instance held = instances::make_tree_instance(settings, held_rng);
        std::ostringstream written;
        instances::write_tree_instance(written, settings, written_rng);
        EXPECT_EQ(written.str(), instances::tree_text(held.parents, held.k));
        EXPECT_EQ(written_rng, held_rng);  // the same draws were taken
      }
    }
  }
}

// The option readers themselves, in process: what each accepts and the value it stores.
// The message of the usage error that "NAME=TEXT" gives, or empty when it is accepted.
std::string parse_one(CLI::App& app, const std::string& name, const std::string& text) {
  std::vector<std::string> args = {name + "=" + text};
  try {
    app.parse(args);
  } catch (const CLI::ParseError& error) {
    return error.what();
  }
  return "";
}

struct integer_case {
  const char* text;
  long long value;      // when accepted
  const char* message;  // empty when accepted
};

TEST(OptionReaders, SignedIntegers) {
  const integer_case cases[] = {
      {"5", 5, ""},
      {"-5", -5, ""},
      {"+5", 5, ""},
      {"005", 5, ""},
      {"-0", 0, ""},
      {"6", 0, "--x: \"6\" is not within -5..5"},
      {"-6", 0, "--x: \"-6\" is not within -5..5"},
      {"0x5", 0, "--x: \"0x5\" is not a decimal integer within -5..5"},
      {" 5", 0, "--x: \" 5\" is not a decimal integer within -5..5"},
      {"5 ", 0, "--x: \"5 \" is not a decimal integer within -5..5"},
      {"+-5", 0, "--x: \"+-5\" is not a decimal integer within -5..5"},
      {"--5", 0, "--x: \"--5\" is not a decimal integer within -5..5"},
      {"5.0", 0, "--x: \"5.0\" is not a decimal integer within -5..5"},
      {"99999999999999999999", 0, "--x: \"99999999999999999999\" is not within -5..5"},
  };
  for (const integer_case& c : cases) {
    SCOPED_TRACE(c.text);
    CLI::App app;
    long long value = 0;
    instances::add_integer_option(app, "--x", value, -5, 5, "x");
    EXPECT_EQ(parse_one(app, "--x", c.text), c.message);
    EXPECT_EQ(value, c.value);
  }
  // The ends of the type are read exactly.
  for (const long long end : {LLONG_MIN, LLONG_MAX}) {
    CLI::App app;
    long long value = 0;
    instances::add_integer_option(app, "--x", value, LLONG_MIN, LLONG_MAX, "x");
    EXPECT_EQ(parse_one(app, "--x", std::to_string(end)), "");
    EXPECT_EQ(value, end);
  }
}

TEST(OptionReaders, UnsignedIntegers) {
  const struct {
    const char* text;
    unsigned long long value;
    const char* message;
  } cases[] = {
      {"18446744073709551615", ULLONG_MAX, ""},
      {"010", 10, ""},
      {"-0", 0, ""},
      {"18446744073709551616", 0,
       "--x: \"18446744073709551616\" is not within 0..18446744073709551615"},
      {"-1", 0, "--x: \"-1\" is not within 0..18446744073709551615"},
      {"0x1f", 0, "--x: \"0x1f\" is not a decimal integer within 0..18446744073709551615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CLI::App app;
    unsigned long long value = 0;
    instances::add_integer_option(app, "--x", value, 0, ULLONG_MAX, "x");
    EXPECT_EQ(parse_one(app, "--x", c.text), c.message);
    EXPECT_EQ(value, c.value);
  }
}

TEST(OptionReaders, Seconds) {
  const struct {
    const char* text;
    double value;  // when accepted
  } accepted[] = {{"0.5", 0.5},
                  {"2", 2},
                  {"+2", 2},
                  {"1e-3", 0.001},
                  {"1E+2", 100},
                  {".25", 0.25},
                  {"3.", 3},
                  {"-0", 0},
                  {"0", 0},
                  {"86400", 86400},
                  {"007.5", 7.5},
                  {"1e0", 1.0},
                  {"4.9e-324", 4.9e-324}};  // a subnormal value is kept
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    CLI::App app;
    double value = -1;
    instances::add_seconds_option(app, "--t", value, 0, 86400, "t");
    EXPECT_EQ(parse_one(app, "--t", c.text), "");
    EXPECT_EQ(value, c.value);
  }
  for (const char* text : {"nan", "NaN", "inf", "-inf", "infinity", "0x1p3", "1e400", ".", "e5",
                           "1e", "1.5s", " 1", "-0.1", "86400.5", "--1", "+-1", "1e-400"}) {
    SCOPED_TRACE(text);
    CLI::App app;
    double value = -1;
    instances::add_seconds_option(app, "--t", value, 0, 86400, "t");
    EXPECT_EQ(parse_one(app, "--t", text),
              "--t: \"" + std::string(text) + "\" is not a number of seconds within 0..86400");
    EXPECT_EQ(value, -1);
  }
  // Fractional ends are shown in plain digits.
  CLI::App app;
  double value = 1;
  instances::add_seconds_option(app, "--t", value, 0.001, 1e9, "t");
  EXPECT_EQ(parse_one(app, "--t", "0"),
            "--t: \"0\" is not a number of seconds within 0.001..1000000000");
  CLI::App tiny;
  instances::add_seconds_option(tiny, "--t", value, 2.5e-7, 1e23, "t");
  EXPECT_EQ(parse_one(tiny, "--t", "0"),
            "--t: \"0\" is not a number of seconds within 0.00000025..99999999999999991611392");
}

}  // namespace
