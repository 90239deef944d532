#include "tools/checking/proving.h"

#include <algorithm>
#include <cstdio>

#include "tools/checking/enumeration.h"
#include "tools/text/text.h"

namespace checking {
namespace {

// Above always_proved_vertices the search goes in rounds, each taken whole so that what was
// tried is a prefix: one instance per worker first, twice as many in each round after, up to
// this many per worker.
constexpr unsigned long long largest_round_per_worker = 256;

// The most vertices m such that the first `tried` instances hold every one of 1..m vertices,
// when `of_size(j)` instances have j vertices and they come by size from 1 up.
template <class Count>
long long every_size_up_to(unsigned long long tried, long long below, const Count& of_size) {
  long long m = 0;
  instance_count held = 0;
  while (m + 1 < below) {
    held += of_size(m + 1);
    if (held > tried) break;
    ++m;
  }
  return m;
}

std::string vertices_text(long long m) {
  return "1.." + std::to_string(m) + " vertices";
}

}  // namespace

smaller_trees try_smaller_trees(job_pool& pool, const failure& shrunk, double seconds_left) {
  smaller_trees search;
  long long n = 0;
  long long k = 0;
  if (std::sscanf(shrunk.text.c_str(), "%lld %lld", &n, &k) != 2 || n < 2) return search;
  search.vertices = static_cast<unsigned long long>(n);
  search.labelled = n <= labelled_proved_vertices;
  const tree_enumeration trees({1, n - 1}, {k, k}, false);
  const shape_enumeration shapes({1, n - 1}, {k, k});
  const instance_count count = search.labelled ? trees.count() : shapes.count();
  // Below 2^64 for any n that passes the size check: n of 40 has about 10^16 shapes.
  search.count = count > ~0ULL ? ~0ULL : static_cast<unsigned long long>(count);
  auto make = [&](unsigned long long i) {
    const instances::tree_instance tree = search.labelled ? trees.at(i) : shapes.at(i);
    return instances::tree_text(tree.parents, tree.k);
  };
  std::optional<std::chrono::steady_clock::time_point> deadline;
  unsigned long long round = search.count;
  if (n > always_proved_vertices) {
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(std::max(seconds_left, 0.0)));
    round = pool.size();
  }
  while (search.tried < search.count) {
    if (deadline && std::chrono::steady_clock::now() >= *deadline) break;
    const unsigned long long first = search.tried;
    const unsigned long long here = std::min(round, search.count - first);
    auto found = pool.first(
        here, [&](unsigned long long i) { return make(first + i); }, shrunk.why.reason, nullptr,
        deadline);
    if (pool.stopped()) break;
    if (found) {
      found->index += first;
      search.tried = found->index + 1;
      search.smaller = std::move(found);
      break;
    }
    search.tried += here;
    round = std::min(2 * round, largest_round_per_worker * pool.size());
  }
  search.complete = search.smaller || search.tried == search.count;
  long long smaller_n = n;  // every tree below it passed
  if (search.smaller) std::sscanf(search.smaller->text.c_str(), "%lld", &smaller_n);
  search.every_up_to =
      search.complete ? smaller_n - 1
                      : every_size_up_to(search.tried, n, [&](long long j) -> instance_count {
                          return search.labelled ? tree_enumeration({j, j}, {k, k}, false).count()
                                                 : shape_count(j);
                        });
  return search;
}

std::string smaller_trees_text(const smaller_trees& search, double shrink_time, bool interrupted) {
  if (search.vertices == 0) return "";
  const std::string what = search.labelled ? "labelled trees" : "shapes";
  if (search.complete) {
    if (search.every_up_to < 1) return "";
    if (search.labelled) {
      return "no tree of fewer vertices fails (every labelled tree of " +
             vertices_text(search.every_up_to) + " tried)\n";
    }
    return "no shape of fewer vertices fails in its canonical labelling (every shape of " +
           vertices_text(search.every_up_to) + " tried; other labellings not tried)\n";
  }
  const std::string why =
      interrupted ? ", interrupted"
                  : ", stopped by --shrink-time " + text::seconds_text(shrink_time) + " s";
  if (search.tried == 0) return what + " of fewer vertices not tried" + why + "\n";
  std::string line = what + " of fewer vertices not all tried: the first " +
                     std::to_string(search.tried) + " of " + std::to_string(search.count) +
                     (search.labelled ? "" : ", in their canonical labelling");
  if (search.every_up_to >= 1) line += " (every one of " + vertices_text(search.every_up_to) + ")";
  return line + why + "\n";
}

}  // namespace checking
