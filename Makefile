# Top-level commands. BUILD_DIR may be overridden (e.g. make test BUILD_DIR=/tmp/b).
BUILD_DIR ?= build
CLANG_BUILD_DIR ?= $(BUILD_DIR)-clang
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test test-unit test-clang demo bench clean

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

demo: build
	bash scripts/demo.sh $(BUILD_DIR)

# The import benchmark (not part of make test): BENCH_SCALE=1|2|4, BENCH_ROUNDS (default 3).
bench: deps
	cmake -S . -B $(BUILD_DIR) -DK27305_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target import-bench
	$(BUILD_DIR)/bench/import-bench --out $(BUILD_DIR)/bench/results.json

clean:
	rm -rf $(BUILD_DIR) $(CLANG_BUILD_DIR)
