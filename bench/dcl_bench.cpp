// The implode codec against StormLib on the same corpus, for every literal
// mode and dictionary size:
//   Explode*  unpack StormLib's streams of the corpus (MB/s of output);
//   Implode*  pack the corpus (MB/s of input; packed_bytes = total size).
// PrintCodecTable() puts the results side by side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_table.h"
#include "corpus.h"
#include "instructions.h"
#include "dcl/explode.h"
#include "dcl/implode.h"
#include "storm_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Counts unpacked bytes, which are the output of explode and the input of implode, so both kinds
// of benchmark report their speed on the same scale.
size_t CorpusBytes() {
  size_t total = 0;
  for (const auto& s : bench::Corpus()) total += s.data.size();
  return total;
}

// StormLib's streams of the corpus for one mode and dictionary, checked
// once against the corpus with every decoder measured below.
const std::vector<Bytes>& StormStreams(unsigned mode, unsigned dict) {
  // Elements of a std::map do not move when others are added, so the returned reference, and
  // pointers to the streams in it, outlast later calls for other modes and dictionaries.
  static std::map<std::pair<unsigned, unsigned>, std::vector<Bytes>> cache;
  auto [it, fresh] = cache.try_emplace({mode, dict});
  if (fresh) {
    std::vector<char> work;
    for (const auto& s : bench::Corpus()) {
      Bytes packed = storm::Implode(s.data, mode, dict, work);
      Bytes out;
      // Decoding with both libraries here means a wrong stream or decoder stops the program before
      // any speed is reported for it.
      if (dcl::Explode(packed, out) != dcl::ExplodeResult::Ok || out != s.data ||
          storm::Explode(packed, work).data != s.data)
        throw std::runtime_error("corpus sample " + s.name + " does not round-trip");
      it->second.push_back(std::move(packed));
    }
  }
  return it->second;
}

// The argument positions follow Configure(): mode first, then dictionary size.
unsigned Mode(const benchmark::State& state) { return static_cast<unsigned>(state.range(0)); }
unsigned Dict(const benchmark::State& state) { return static_cast<unsigned>(state.range(1)); }

void ExplodeOurs(benchmark::State& state) {
  // Fetched ahead of the timed loop, because the first call for a mode and dictionary packs and
  // checks the whole corpus.
  const auto& streams = StormStreams(Mode(state), Dict(state));
  Bytes out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    for (const Bytes& packed : streams) {
      // clear() keeps the capacity, so the 1 MiB reserved above, four times the largest sample, is
      // there for each stream.
      out.clear();
      benchmark::DoNotOptimize(dcl::Explode(packed, out));
      benchmark::DoNotOptimize(out.data());
    }
  }
  // The library turns this into the bytes_per_second counter, which PrintCodecTable() reads. The
  // streams' packed size plays no part in it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
}

// The bank reader's shape: reads of 2048, pieces of 4096 copied onward
// into `sink`.
template <class Buffers>
dcl::ExplodeResult ExplodeCallbacks(const Bytes& packed, Buffers& buffers) {
  // Both positions live for one stream only and are shared with the callbacks by reference.
  // `buffers` may be any type with a `sink` and a `work` member; the sink must have room for the
  // whole unpacked stream.
  size_t in_pos = 0, out_pos = 0;
  return dcl::ExplodeStream(
      [&](uint8_t* buffer, size_t requested) {
        // The last read comes up short and further ones return 0, which marks the end of the
        // input: a stream of 5000 bytes read in pieces of 2048 yields 2048, 2048, 904 and then 0.
        const size_t n = std::min(requested, packed.size() - in_pos);
        std::memcpy(buffer, packed.data() + in_pos, n);
        in_pos += n;
        return n;
      },
      [&](const uint8_t* buffer, size_t count) {
        std::memcpy(buffers.sink.data() + out_pos, buffer, count);
        out_pos += count;
        return count;
      },
      buffers.work);
}

void ExplodeOursCallbacks(benchmark::State& state) {
  const auto& streams = StormStreams(Mode(state), Dict(state));
  // Set up once outside the timed loop, so that neither allocating nor clearing the buffers is
  // measured.
  struct {
    std::vector<uint8_t> work = std::vector<uint8_t>(dcl::kWorkAreaSize);
    Bytes sink = Bytes(1 << 20);
  } buffers;
  for (auto _ : state) {
    for (const Bytes& packed : streams) benchmark::DoNotOptimize(ExplodeCallbacks(packed, buffers));
    benchmark::DoNotOptimize(buffers.sink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
}

void ExplodeStorm(benchmark::State& state) {
  const auto& streams = StormStreams(Mode(state), Dict(state));
  // The work buffer and the sink are made once and reused for all streams, as in the callback
  // benchmark above, which keeps their allocation out of the time.
  std::vector<char> work(storm::kWorkBufferSize, 0);
  Bytes sink(1 << 20);
  for (auto _ : state) {
    for (const Bytes& packed : streams) benchmark::DoNotOptimize(storm::ExplodeInto(packed, sink, work));
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
}

void SCompExplodeStorm(benchmark::State& state) {
  const auto& streams = StormStreams(Mode(state), Dict(state));
  const auto& corpus = bench::Corpus();
  Bytes sink(1 << 20);
  // Since the return value alone proves nothing, size and content are compared once before timing.
  // A mismatch marks the run as failed: the timed loop is then skipped and PrintCodecTable()
  // ignores the run.
  for (size_t i = 0; i < streams.size(); ++i) {
    // It wants room beyond the packed size, and says "ok" for any output.
    size_t size = 0;
    // For a sample that shrinks, the room is its own size. Random bytes grow, as a binary literal
    // takes 9 bits: 65536 of them pack to more than 70,000 bytes, and there the packed size plus
    // one decides.
    const size_t room = std::max(corpus[i].data.size(), streams[i].size() + 1);
    if (!storm::SCompExplode(streams[i], std::span(sink).first(room), &size) || size != corpus[i].data.size() ||
        !std::equal(corpus[i].data.begin(), corpus[i].data.end(), sink.begin()))
      state.SkipWithError("SCompExplode does not reproduce the corpus");
  }
  for (auto _ : state) {
    for (size_t i = 0; i < streams.size(); ++i) {
      size_t size = 0;
      const size_t room = std::max(corpus[i].data.size(), streams[i].size() + 1);
      benchmark::DoNotOptimize(storm::SCompExplode(streams[i], std::span(sink).first(room), &size));
    }
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
}

void ImplodeOurs(benchmark::State& state) {
  size_t packed = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter holds the total of one pass over the corpus whatever
    // number of iterations the library chooses.
    packed = 0;
    for (const auto& s : bench::Corpus()) packed += dcl::Implode(s.data, static_cast<dcl::LiteralMode>(Mode(state)), Dict(state)).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
  state.counters["packed_bytes"] = static_cast<double>(packed);
}

void ImplodeStorm(benchmark::State& state) {
  // Handed to each call, so one work buffer serves all samples and iterations.
  std::vector<char> work;
  size_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (const auto& s : bench::Corpus()) packed += storm::Implode(s.data, Mode(state), Dict(state), work).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
  state.counters["packed_bytes"] = static_cast<double>(packed);
}

void Configure(benchmark::internal::Benchmark* b) {
  // Two modes by three dictionaries make six runs per benchmark. The argument names become part of
  // the run name, as in "ExplodeOurs/mode:0/dict:1024", which PrintCodecTable() takes apart again;
  // renaming them here means changing its pattern too.
  b->ArgNames({"mode", "dict"})->ArgsProduct({{0, 1}, {1024, 2048, 4096}})->Unit(benchmark::kMillisecond);
}

// The function names are also the keys by which PrintCodecTable() looks up its columns.
BENCHMARK(ExplodeOurs)->Apply(Configure);
BENCHMARK(ExplodeOursCallbacks)->Apply(Configure);
BENCHMARK(ExplodeStorm)->Apply(Configure);
BENCHMARK(SCompExplodeStorm)->Apply(Configure);
BENCHMARK(ImplodeOurs)->Apply(Configure);
BENCHMARK(ImplodeStorm)->Apply(Configure);

}  // namespace

// Each stream of each mode and dictionary unpacked once by each front, into
// output handled as in the benchmarks above.
std::vector<bench::CountedCase> bench::ExplodeCountedCases() {
  // One set of buffers for all cases, kept alive by the shared_ptr in each lambda. The cases
  // overwrite each other's output, so they must run one at a time.
  struct Shared {
    Bytes out;
    Bytes sink = Bytes(1 << 20);
    std::vector<uint8_t> work = std::vector<uint8_t>(dcl::kWorkAreaSize);
    std::vector<char> storm_work = std::vector<char>(storm::kWorkBufferSize, 0);
  };
  auto shared = std::make_shared<Shared>();
  shared->out.reserve(1 << 20);
  std::vector<CountedCase> cases;
  const auto& corpus = Corpus();
  for (unsigned mode : {0u, 1u})
    for (unsigned dict : {1024u, 2048u, 4096u})
      for (size_t i = 0; i < corpus.size(); ++i) {
        // Points into the static cache of StormStreams(), so it stays valid after this function
        // returns. Packing happens here, while the list is built, and not inside a counted run.
        const Bytes* packed = &StormStreams(mode, dict)[i];
        const size_t size = corpus[i].data.size();
        char row[64];
        // Row and column are joined by a slash, which the reader of the dumps splits at again. The
        // longest row, "binary 4096 executable", has 22 characters and fits the buffer.
        std::snprintf(row, sizeof row, "%s %u %s", mode ? "ascii" : "binary", dict, corpus[i].name.c_str());
        // The units are the unpacked size, which makes the result instructions per output byte.
        // The nullptr says that there is nothing to prepare.
        cases.push_back({"explode", std::string(row) + "/ours", size, nullptr, [shared, packed] {
                           shared->out.clear();
                           benchmark::DoNotOptimize(dcl::Explode(*packed, shared->out));
                         }});
        cases.push_back({"explode", std::string(row) + "/ours-cb", size, nullptr,
                         [shared, packed] { benchmark::DoNotOptimize(ExplodeCallbacks(*packed, *shared)); }});
        cases.push_back({"explode", std::string(row) + "/explode", size, nullptr, [shared, packed] {
                           benchmark::DoNotOptimize(storm::ExplodeInto(*packed, shared->sink, shared->storm_work));
                         }});
        cases.push_back({"explode", std::string(row) + "/SCompExplode", size, nullptr, [shared, packed, size] {
                           size_t got = 0;
                           // The same room as in SCompExplodeStorm() above.
                           const size_t room = std::max(size, packed->size() + 1);
                           benchmark::DoNotOptimize(
                               storm::SCompExplode(*packed, std::span(shared->sink).first(room), &got));
                         }});
      }
  return cases;
}

// Each corpus sample packed once in each literal mode with the largest
// dictionary, by us and by StormLib.
std::vector<bench::CountedCase> bench::ImplodeCountedCases() {
  auto work = std::make_shared<std::vector<char>>();
  std::vector<CountedCase> cases;
  for (const auto& [row, sample, mode] : ImplodeRows()) {
    // The sample belongs to the static corpus, so this pointer outlives the temporary list of rows
    // being walked.
    const Bytes* data = &sample->data;
    cases.push_back({"implode", row + "/ours", data->size(), nullptr, [data, mode] {
                       benchmark::DoNotOptimize(dcl::Implode(*data, static_cast<dcl::LiteralMode>(mode), 4096));
                     }});
    cases.push_back({"implode", row + "/StormLib", data->size(), nullptr, [data, mode, work] {
                       benchmark::DoNotOptimize(storm::Implode(*data, mode, 4096, *work));
                     }});
  }
  return cases;
}

std::vector<bench::ImplodeRow> bench::ImplodeRows() {
  std::vector<ImplodeRow> rows;
  // The row names, such as "ascii 4096 text", tie the counted cases to the sizes from
  // ImplodeSizesOfRows(), which are looked up by the same string. Both take their rows from here,
  // so the names cannot drift apart.
  for (unsigned mode : {0u, 1u})
    for (const auto& s : Corpus()) rows.push_back({std::string(mode ? "ascii" : "binary") + " 4096 " + s.name, &s, mode});
  return rows;
}

namespace {

// The size of the shortest stream the format allows for `data` with a
// 4096-byte dictionary: the codes are fixed, so a shortest path by bit cost
// over every match at every distance is the optimum. Each length is taken
// at the nearest distance that reaches it, as distance costs only grow
// with the distance. Slow (every distance is compared), so only for the
// table.
size_t ShortestStream(const Bytes& data, unsigned mode) {
  using namespace dcl::format;
  // Six low distance bits below the distance code span 64 << 6 = 4096 bytes.
  constexpr unsigned kBits = 6, kWindow = 1u << (kBits + 6);
  std::array<unsigned, kMaxMatch + 1> length_cost{};
  for (unsigned l = kMinMatch; l <= kMaxMatch; ++l) {
    const unsigned s = LengthSymbol(l);
    // One bit to tell a match from a literal, the length code and its extra bits; the distance is
    // priced separately.
    length_cost[l] = 1 + kLengthBits[s] + kLengthExtraBits[s];
  }
  const size_t n = data.size();
  // cost[p] is the fewest bits that encode the first p bytes. Literals and matches only lead
  // forward, so cost[p] is final when the loop reaches p, and the literal step gives every
  // position a finite cost.
  std::vector<uint64_t> cost(n + 1, UINT64_MAX);
  cost[0] = 0;
  for (size_t p = 0; p < n; ++p) {
    const uint64_t base = cost[p];
    // A binary literal costs the flag bit and 8 plain bits, an ASCII one the flag bit and its code
    // from the table.
    cost[p + 1] = std::min(cost[p + 1], base + (mode ? 1u + kLiteralBits[data[p]] : 9u));
    const size_t longest = std::min<size_t>(kMaxMatch, n - p);
    if (longest < kMinMatch) continue;
    const uint8_t* here = data.data() + p;
    // Matches of two bytes have a shorter reach and keep 2 low distance bits instead of 6, so they
    // are priced apart: distance 10 uses code (10 - 1) >> 2 = 2. The nearest one is the cheapest,
    // hence the break.
    for (size_t d = 1; d <= std::min<size_t>(kShortMatchMaxDistance, p); ++d)
      if (here[-static_cast<ptrdiff_t>(d)] == here[0] && here[1 - static_cast<ptrdiff_t>(d)] == here[1]) {
        cost[p + 2] = std::min<uint64_t>(cost[p + 2], base + length_cost[2] + kDistanceBits[(d - 1) >> 2] + 2);
        break;
      }
    // The longest length priced so far. Length 2 was dealt with above, so the search starts by
    // looking for 3.
    size_t covered = 2;
    for (size_t d = 1; d <= std::min<size_t>(kWindow, p) && covered < longest; ++d) {
      const uint8_t* there = here - d;
      // A distance can only add a length if it matches at this offset, so one comparison rules out
      // most candidates.
      if (there[covered] != here[covered]) continue;
      size_t l = 0;
      while (l < longest && there[l] == here[l]) ++l;
      if (l <= covered) continue;
      const unsigned distance_cost = kDistanceBits[(d - 1) >> kBits] + kBits;
      // Shorter lengths were already reached at a nearer distance for no more bits. If distance 5
      // matches 4 bytes and distance 80 matches 9, the first prices lengths 3 and 4, the second 5
      // to 9.
      for (size_t k = covered + 1; k <= l; ++k) cost[p + k] = std::min(cost[p + k], base + distance_cost + length_cost[k]);
      covered = l;
    }
  }
  // Adding 7 rounds up to whole bytes: a cost of 100 bits gives (100 + 16 + 7) / 8 = 15 bytes
  // after the header.
  return kHeaderSize + (cost[n] + 16 + 7) / 8;
}

}  // namespace

// Packs each row with both encoders and works out its floor. The values must follow the order of
// the ImplodeSizes members, and the 4096 must match the window of ShortestStream() and the row
// names.
std::map<std::string, bench::ImplodeSizes> bench::ImplodeSizesOfRows() {
  std::vector<char> work;
  std::map<std::string, ImplodeSizes> sizes;
  for (const auto& [row, sample, mode] : ImplodeRows())
    sizes[row] = {dcl::Implode(sample->data, static_cast<dcl::LiteralMode>(mode), 4096).size(),
                  storm::Implode(sample->data, mode, 4096, work).size(), ShortestStream(sample->data, mode)};
  return sizes;
}

namespace {

// "Name/mode:M/dict:D" -> the run's MB/s or a counter.
struct Key {
  std::string name;
  unsigned mode, dict;
  bool operator<(const Key& o) const { return std::tie(name, mode, dict) < std::tie(o.name, o.mode, o.dict); }
};

}  // namespace

void PrintCodecTable(const std::vector<benchmark::BenchmarkReporter::Run>& runs) {
  // With repetitions the medians are used, otherwise the single runs.
  const bool medians = std::any_of(runs.begin(), runs.end(), [](const auto& r) { return r.aggregate_name == "median"; });
  std::map<Key, double> rate, packed;
  for (const auto& run : runs) {
    // Failed runs are dropped. Single runs and aggregates are never mixed, or a mean or deviation
    // could overwrite the value kept under the same key.
    if (run.error_occurred || (medians ? run.aggregate_name != "median"
                                       : run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration))
      continue;
    char name[64];
    unsigned mode, dict;
    // Names of other benchmarks do not yield all three fields and are passed over. Text after the
    // dictionary size, such as the "_median" of an aggregate, is ignored, and the limit of 63
    // leaves room for the terminator.
    if (std::sscanf(run.benchmark_name().c_str(), "%63[A-Za-z]/mode:%u/dict:%u", name, &mode, &dict) != 3) continue;
    const Key key{name, mode, dict};
    if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end()) rate[key] = it->second.value / 1e6;
    if (auto it = run.counters.find("packed_bytes"); it != run.counters.end()) packed[key] = it->second.value;
  }
  if (rate.empty()) return;

  std::printf("\nimplode codec against StormLib 9.22, corpus of %zu bytes in %zu samples%s\n", CorpusBytes(),
              bench::Corpus().size(), medians ? ", medians of the repetitions" : "");
  std::printf("explode: MB/s of output unpacking StormLib's streams; StormLib = the faster of explode() and\n"
              "SCompExplode(); x = our slower front / StormLib. implode: MB/s of input and total packed bytes.\n\n");
  std::printf("%-6s %5s | %8s %8s %8s %6s | %8s %8s %6s | %9s %9s %7s\n", "mode", "dict", "ours", "ours-cb",
              "StormLib", "x", "ours", "StormLib", "x", "ours B", "StormLib", "size");
  std::printf("%.*s\n", 104, "--------------------------------------------------------------------------------"
                               "------------------------------");
  bool all_met = true;
  for (unsigned mode : {0u, 1u}) {
    for (unsigned dict : {1024u, 2048u, 4096u}) {
      // A benchmark that did not run, for example because of a filter, counts as 0; its ratio is
      // then 0 as well and the targets are reported as not met.
      auto get = [&](const std::map<Key, double>& m, const char* n) {
        auto it = m.find(Key{n, mode, dict});
        return it == m.end() ? 0.0 : it->second;
      };
      const double ours = get(rate, "ExplodeOurs"), ours_cb = get(rate, "ExplodeOursCallbacks");
      const double storm_best = std::max(get(rate, "ExplodeStorm"), get(rate, "SCompExplodeStorm"));
      const double imp = get(rate, "ImplodeOurs"), imp_storm = get(rate, "ImplodeStorm");
      const double size = get(packed, "ImplodeOurs"), size_storm = get(packed, "ImplodeStorm");
      // Our worst against their best: with 900 and 600 MB/s for our fronts and 300 and 400 for
      // StormLib's, x is 600 / 400 = 1.5, just enough for the target.
      const double explode_x = storm_best > 0 ? std::min(ours, ours_cb) / storm_best : 0;
      const double implode_x = imp_storm > 0 ? imp / imp_storm : 0;
      all_met = all_met && explode_x >= 1.5 && implode_x >= 1.0 && size <= size_storm;
      std::printf("%-6s %5u | %8.1f %8.1f %8.1f %5.2fx | %8.1f %8.1f %5.2fx | %9.0f %9.0f %6.2f%%\n",
                  mode ? "ascii" : "binary", dict, ours, ours_cb, storm_best, explode_x, imp, imp_storm, implode_x,
                  size, size_storm, size_storm > 0 ? 100.0 * size / size_storm : 0.0);
    }
  }

  // Sizes sample by sample: ours must never be the larger.
  std::vector<char> work;
  // The counters hold only totals over the corpus, in which one larger sample could hide behind
  // the others, so each sample is packed again here.
  int larger = 0;
  for (const auto& s : bench::Corpus())
    for (unsigned mode : {0u, 1u})
      for (unsigned dict : {1024u, 2048u, 4096u}) {
        const size_t a = dcl::Implode(s.data, static_cast<dcl::LiteralMode>(mode), dict).size();
        const size_t b = storm::Implode(s.data, mode, dict, work).size();
        if (a > b) {
          ++larger;
          std::printf("  larger than StormLib: %s %s %u: %zu > %zu\n", s.name.c_str(), mode ? "ascii" : "binary",
                      dict, a, b);
        }
      }
  std::printf("\ntargets (explode >= 1.5x, implode speed >= 1x, size <= StormLib overall and per sample): %s\n",
              all_met && larger == 0 ? "met" : "NOT met");
}
