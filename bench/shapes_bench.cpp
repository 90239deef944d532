// The generator of every unlabelled rooted tree alone, without running anything: the next
// level sequence, and the next with its preorder parents as crosscheck --all --unlabelled
// makes them, over every shape of n vertices. Items per second are shapes per second.

#include <benchmark/benchmark.h>

#include "tools/checking/enumeration.h"
#include "tools/checking/shapes.h"

namespace {

void next_level_sequence(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  long long shapes = 0;
  for (auto _ : state) {
    checking::shape_generator generator(n);
    do ++shapes;
    while (generator.next());
    benchmark::DoNotOptimize(generator.levels().data());
  }
  state.SetItemsProcessed(shapes);
}
BENCHMARK(next_level_sequence)->Arg(12)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);

void next_instance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const checking::shape_enumeration shapes({1, n}, {3, 3});
  const auto count = static_cast<unsigned long long>(shapes.count());
  long long made = 0;
  for (auto _ : state) {
    for (unsigned long long i = 0; i < count; ++i) {
      benchmark::DoNotOptimize(instances::tree_text(shapes.at(i).parents, 3));
    }
    made += static_cast<long long>(count);
  }
  state.SetItemsProcessed(made);
}
BENCHMARK(next_instance)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
