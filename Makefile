# The front door: each target installs what it is missing first, and only
# what it needs (scripts/install-deps KIND).
JOBS ?= $(shell nproc)
TEST_DIR  := build/test
RUN_DIR   := build/run
RELEASE_DIR := build/release
CHECK_DIR := build/test-release
BENCH_DIR := build/bench
WEB_DIR   := build/web
FUZZ_DIR  := build/fuzzers

.PHONY: deps run test bench fuzz fuzz-rates clean build web install release

deps:
	@scripts/install-deps run

$(RUN_DIR)/build.ninja: CMakeLists.txt | deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNE_TESTS=OFF >/dev/null

build: deps $(RUN_DIR)/build.ninja
	@cmake --build $(RUN_DIR) -j $(JOBS)

run: build
	@scripts/run-demo $(RUN_DIR)

# make install PREFIX=/usr/local (the default): the program and its tools
# from an optimised tree without debug information, the demo data, the menu
# entry, the icons, the AppStream metadata, the manual pages and the bash
# completion.
PREFIX ?= /usr/local
release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNE_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

install: release
	@cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# The tests run on a Debug tree with the sanitizers; a Release tree of the
# programs is built first with -Werror too (the optimiser warns of its own),
# and the install tests package and check it, installed as a distribution
# installs a game (the programs in /usr/games).
test:
	@scripts/install-deps test
	@cmake -S . -B $(CHECK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNE_TESTS=OFF -DVORNE_WERROR=ON \
	  -DCMAKE_INSTALL_BINDIR=games >/dev/null
	@cmake --build $(CHECK_DIR) -j $(JOBS)
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNE_SANITIZE=ON -DVORNE_WERROR=ON \
	  -DVORNE_RELEASE_TREE=$(abspath $(CHECK_DIR)) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench:
	@scripts/install-deps bench
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@scripts/run-bench $(BENCH_DIR)

# The browser page, in $(WEB_DIR)/page/ (index.html, page.js, vorne-menu.js,
# vorne-menu.wasm, sw.js, the manifest and icons); serve that folder with
# scripts/serve-page (127.0.0.1:8000) and open http://127.0.0.1:8000/
web:
	@scripts/install-deps web
	@cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNE_TESTS=OFF -DVORNE_WEB=ON >/dev/null
	@cmake --build $(WEB_DIR) -j $(JOBS) --target web
	@[ ! -f $(WEB_DIR)/page/vorne-menu.wasm ] || echo "make web: the page is in $(WEB_DIR)/page/"

# The libFuzzer targets (clang), in build/fuzzers/fuzz/fuzz_NAME; run one with
# e.g. build/fuzzers/fuzz/fuzz_explode -max_total_time=600 fuzz/corpus/explode
# (not build/fuzz, which is the fuzz folder of a tree configured at build).
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNE_FUZZ=ON -DVORNE_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# Each fuzz target for a minute on one core: executions per second and the
# ten-minute count (scripts/fuzz-rates -h for the options).
fuzz-rates: fuzz
	@scripts/fuzz-rates -d $(FUZZ_DIR)/fuzz

clean:
	rm -rf build
