# Top-level commands. BUILD_DIR may be overridden (e.g. make test BUILD_DIR=/tmp/b).
BUILD_DIR ?= build
CLANG_BUILD_DIR ?= $(BUILD_DIR)-clang
SANITIZE_BUILD_DIR ?= $(BUILD_DIR)-sanitize
FUZZ_BUILD_DIR ?= $(BUILD_DIR)-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test test-unit test-clang test-sanitize fuzz demo bench clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j 2

test-unit: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

# The unit tests built with clang as well, so that the code stays portable between the two compilers.
test-clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(CLANG_BUILD_DIR) --target unit-tests -j $(JOBS)
	cd $(CLANG_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

# The unit and integration tests built with clang and -fsanitize=address,undefined: a memory error, a leak or
# undefined behaviour fails the test that met it.
test-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD_DIR) -DK27305_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	cd $(SANITIZE_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j 2

# The libFuzzer harnesses of fuzz/ (clang, ASan + UBSan), each run FUZZ_SECONDS seconds from its seed corpus.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -DK27305_BUILD_FUZZ=ON -DK27305_BUILD_TESTS=OFF \
	  -DK27305_BUILD_UI=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD_DIR) --target fuzzers -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

demo: build
	bash scripts/demo.sh $(BUILD_DIR)

# The import benchmark (not part of make test): BENCH_SCALE=1|2|4, BENCH_ROUNDS (default 3).
bench: deps
	cmake -S . -B $(BUILD_DIR) -DK27305_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target import-bench
	$(BUILD_DIR)/bench/import-bench --out $(BUILD_DIR)/bench/results.json

clean:
	rm -rf $(BUILD_DIR) $(CLANG_BUILD_DIR) $(SANITIZE_BUILD_DIR) $(FUZZ_BUILD_DIR)
