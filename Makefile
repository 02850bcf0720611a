# Kestrine: the two set-up commands are `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench install clean fuzz fuzz-ci test-asan soak lint

# The sanitizer tree (clang, ASan and UBSan, fuzz targets included) serves
# both `test-asan` and the fuzz targets, so by default they share it.
ASAN_BUILD_DIR ?= build-asan
FUZZ_BUILD_DIR ?= $(ASAN_BUILD_DIR)
FUZZ_SECONDS ?= 60
FUZZ_CI_SECONDS ?= 10
SOAK_STEPS ?= 10000
SOAK_KILLS ?= 1000
SANITIZER_CMAKE_FLAGS = -DCMAKE_CXX_COMPILER=clang++ "-DKESTRINE_SANITIZERS=address;undefined" \
	-DKESTRINE_BUILD_FUZZERS=ON -DKESTRINE_BUILD_UI=ON -DKESTRINE_BUILD_BENCHMARKS=OFF

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) > $(BUILD_DIR).configure.log 2>&1 \
		|| (cat $(BUILD_DIR).configure.log; exit 1)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/shell/kestrine ]; then \
		$(BUILD_DIR)/shell/kestrine $(ARGS); \
	else \
		echo "Built the core library, tests and tools; the desktop application is not part of this build yet."; \
	fi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# clang-format's check and clang-tidy (.clang-format, .clang-tidy) over the
# tree, using the build's compile_commands.json; scripts/lint --help.
lint: build
	@bash scripts/lint --build-dir $(BUILD_DIR) --jobs $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/kestrine_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

install: build
	@cmake --install $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(BUILD_DIR).configure.log

# The whole test suite built with clang, AddressSanitizer and UBSan (tests
# that bound time scale their bounds for it). ASAN_SKIPPED_TESTS: a ctest
# regular expression of tests to leave out, none by default.
ASAN_SKIPPED_TESTS ?=
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(SANITIZER_CMAKE_FLAGS) \
		> $(ASAN_BUILD_DIR).configure.log 2>&1 || (cat $(ASAN_BUILD_DIR).configure.log; exit 1)
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:suppressions=$(CURDIR)/fuzz/asan-suppressions.txt \
		LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan-suppressions.txt:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600 $(if $(ASAN_SKIPPED_TESTS),-E '$(ASAN_SKIPPED_TESTS)')

# Every fuzz target for FUZZ_SECONDS each (scripts/fuzz --help).
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz --build-dir $(FUZZ_BUILD_DIR) $(FUZZ_TARGETS)

# CI's short run: 10 s per target on the seeds and regression inputs.
fuzz-ci: deps
	@bash scripts/fuzz --ci --seconds $(FUZZ_CI_SECONDS) --build-dir $(FUZZ_BUILD_DIR)

# The long crash and soak tests: SOAK_KILLS kill -9 of a library writer and
# SOAK_STEPS random edits through the stores.
soak: configure
	@cmake --build $(BUILD_DIR) --target kestrine_tests_hardening -j $(JOBS)
	@KESTRINE_SOAK_STEPS=$(SOAK_STEPS) KESTRINE_SOAK_KILLS=$(SOAK_KILLS) \
		$(BUILD_DIR)/tests/kestrine_tests_hardening --gtest_filter='StoreSoak.*:LibraryKill.*'
