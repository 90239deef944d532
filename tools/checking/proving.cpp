#include "tools/checking/proving.h"

#include <cstdio>

#include "tools/checking/enumeration.h"
#include "tools/text/text.h"

namespace checking {

smaller_shapes try_smaller_shapes(job_pool& pool, const failure& shrunk, double per_check,
                                  double seconds_left) {
  smaller_shapes search;
  long long n = 0;
  long long k = 0;
  if (std::sscanf(shrunk.text.c_str(), "%lld %lld", &n, &k) != 2 || n < 2) return search;
  search.vertices = static_cast<unsigned long long>(n);
  const shape_enumeration shapes({1, n - 1}, {k, k});
  // Below 2^64 for any n that passes the size check: n of 40 has about 10^16 shapes.
  search.shapes = shapes.count() > ~0ULL ? ~0ULL : static_cast<unsigned long long>(shapes.count());
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (n > always_proved_vertices) {
    const double needed = per_check * static_cast<double>(search.shapes);
    if (!(needed <= seconds_left)) {
      char about[64];
      std::snprintf(about, sizeof about, "%.3g", needed);
      search.not_tried = "the " + count_text(shapes.count()) + " shapes of 1.." +
                         std::to_string(n - 1) + " vertices would take about " + about +
                         " s, more than --shrink-time leaves";
      return search;
    }
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds_left));
  }
  search.smaller = pool.first(
      search.shapes,
      [&](unsigned long long i) {
        const instances::tree_instance tree = shapes.at(i);
        return instances::tree_text(tree.parents, tree.k);
      },
      shrunk.why.reason, nullptr, deadline);
  search.complete = !pool.stopped();
  search.tried = search.smaller ? search.smaller->index + 1 : search.shapes;
  if (!search.complete) search.tried = pool.passed();
  return search;
}

std::string smaller_shapes_text(const smaller_shapes& search, unsigned long long vertices,
                                double shrink_time, bool interrupted) {
  if (search.vertices == 0) return "";
  if (!search.not_tried.empty())
    return "shapes of fewer vertices not tried: " + search.not_tried + "\n";
  if (!search.complete) {
    return "shapes of fewer vertices not all tried: " + std::to_string(search.tried) + " of " +
           std::to_string(search.shapes) +
           (interrupted ? ", interrupted\n"
                        : ", stopped by --shrink-time " + text::seconds_text(shrink_time) + " s\n");
  }
  return "no shape of fewer vertices fails (every shape of 1.." + std::to_string(vertices - 1) +
         " vertices tried, in its canonical labelling)\n";
}

}  // namespace checking
