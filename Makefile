# The commands of the README: `make demo`, `make test` and `make bench`.
BUILD ?= build
SAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Repeated builds (the two build types, CI on the same machine) reuse what
# ccache keeps, when it is there.
ifneq ($(shell command -v ccache 2>/dev/null),)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR := $(CURDIR)
endif

.PHONY: deps configure build test test-sanitize fuzz demo bench stress clean dictionaries measure-dictionaries \
  package test-package

deps:
	scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/install-test-deps.sh
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize -DLUMEK_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets (fuzz/), built with clang 16 under AddressSanitizer
# and UndefinedBehaviorSanitizer in their own folder, each run FUZZ_SECONDS.
fuzz:
	scripts/install-fuzz-deps.sh
	CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMEK_BUILD_FUZZ=ON -DLUMEK_BUILD_UI=OFF -DLUMEK_BUILD_BENCH=OFF -DLUMEK_WITH_OFFICE=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

demo: build
	scripts/demo.sh $(BUILD)

# The Debian package: $(BUILD)/lumek_VERSION_ARCH.deb (cpack; Depends from
# dpkg-shlibdeps).
package: build
	cd $(BUILD) && cpack -G DEB

# Builds the package, unpacks it into a scratch root (never installs it) and
# checks the unpacked programs, the desktop entry, the metainfo and lintian.
test-package: build
	scripts/test-package.sh $(BUILD)

# Speed: the line checker's benchmarks (the fastest of three repetitions
# shows as _min), then the whole run against grep -F -f on 50 MB of
# generated text (bench/run_bench.sh).
bench: build
	$(BUILD)/bin/lumek_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
	$(BUILD)/bin/lumek_automaton_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
	bench/run_bench.sh $(BUILD)

# Hostile inputs (long words and lines, binary bytes, deep nesting, huge
# dictionaries and settings): exit status, time, peak memory, report size.
stress: build
	bench/stress.sh $(BUILD)/bin

# Rebuilds the five dictionary files from the word lists (installs them first).
dictionaries:
	scripts/install-dict-deps.sh
	python3 dict/eval/corpus.py dict/eval/.work/corpus
	python3 dict/build/generate.py
	python3 dict/build/frequencies.py

# Measures the dictionaries on OCR output and typing errors; see dict/README.md.
measure-dictionaries:
	dict/eval/measure.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
