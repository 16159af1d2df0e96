# The front door: `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)
TEST_DIR  := build/test
RUN_DIR   := build/run
BENCH_DIR := build/bench
WEB_DIR   := build/web

.PHONY: deps run test bench fuzz clean build web install

deps:
	@scripts/install-deps

$(RUN_DIR)/build.ninja: CMakeLists.txt | deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNE_TESTS=OFF >/dev/null

build: deps $(RUN_DIR)/build.ninja
	@cmake --build $(RUN_DIR) -j $(JOBS)

run: build
	@scripts/run-demo $(RUN_DIR)

# make install PREFIX=/usr/local (the default): the program, its tools, the
# demo data, the menu entry, the icon and the manual page.
PREFIX ?= /usr/local
install: build
	@cmake --install $(RUN_DIR) --prefix $(PREFIX)

test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNE_SANITIZE=ON -DVORNE_WERROR=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)
	@scripts/run-bench $(BENCH_DIR)

# The browser page, in $(WEB_DIR)/page/ (index.html, page.js, vorne-menu.js,
# vorne-menu.wasm); serve that folder and open it, e.g.
# `python3 -m http.server -d build/web/page 8000`, then http://localhost:8000/
web: deps
	@cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WEB_DIR) -j $(JOBS) --target web
	@[ ! -f $(WEB_DIR)/page/vorne-menu.wasm ] || echo "make web: the page is in $(WEB_DIR)/page/"

# The libFuzzer targets (clang), in build/fuzz/fuzz/fuzz_NAME; run one with
# e.g. build/fuzz/fuzz/fuzz_explode -max_total_time=600 fuzz/corpus/explode
fuzz: deps
	@cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNE_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzzers

clean:
	rm -rf build
