# Front door of the project: `make run` and `make test` install what is missing,
# configure once, build incrementally and then run.
BUILD     ?= build
TYPE      ?= RelWithDebInfo
JOBS      ?= $(shell nproc)
DEMO      ?= demo
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Paths relative to the checkout, so that several checkouts share one cache.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: all deps configure build programs test run bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The tests, after a check that no function in src/ runs over 200 lines, a check that every
# include keeps to the libraries its own declares (scripts/check-layers), a check that no
# benchmark's floor includes the project's code (scripts/check-floors) and a build of the
# programs with clang too (scripts/check-clang, build-clang/): the tree keeps building with
# both compilers.
test: build
	@scripts/check-function-length
	@scripts/check-layers
	@scripts/check-floors
	@scripts/check-clang
	@scripts/install-deps --test
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The demo installation is created at the first run (house, rooms, reservations, the users
# SUPERVISOR and DEMO with the password DEMO_PASSWORD) and kept afterwards.
DEMO_PASSWORD ?= hostel
DEMO_ARGS = --demo --supervisor-password=$(DEMO_PASSWORD)

# Only the two programs, the demo's channel server and what they link: tests and benchmarks
# are built by `make test`.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target hqdesk kovauto hqchannelsim

run: programs
	@mkdir -p $(DEMO)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  cd $(DEMO) && $(CURDIR)/$(BUILD)/src/app/hqdesk $(DEMO_ARGS) --prepare && \
	  echo "make run: the demo installation is ready in $(DEMO)/, but there is no display (DISPLAY is not set);" && \
	  echo "          run make run inside a desktop session to sign on"; exit 1; fi
	@cd $(DEMO) && exec $(CURDIR)/$(BUILD)/src/app/hqdesk $(DEMO_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && { echo "== $$(basename $$b)"; "$$b"; }; done

# Fuzz targets (fuzz/): a build of their own with clang, libFuzzer, ASan and UBSan, each
# run for FUZZ_SECONDS from its seeds (the evaluator's and value tests' texts; the Orka and
# cash readers' corpora, which their tests replay); the corpus grows in
# $(FUZZ_BUILD)/corpus, a crash or hang lands in $(FUZZ_BUILD)/crashes. FUZZ_TARGETS names
# the ones to run (`make fuzz FUZZ_TARGETS=fuzz_orka FUZZ_SECONDS=60`). Never part of
# `make test`.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 120
FUZZ_TARGETS ?= fuzz_expr fuzz_values fuzz_orka fuzz_cash_files
fuzz: deps
	@scripts/install-deps --fuzz
	@[ -f $(FUZZ_BUILD)/build.ninja ] || cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DHQ_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@scripts/fuzz-seeds $(FUZZ_BUILD)/seeds
	@for name in $(FUZZ_TARGETS); do \
	  case $$name in \
	    fuzz_orka) seeds=tests/takeover/orka/corpus ;; \
	    fuzz_cash_files) seeds=fuzz/corpus/cash_files ;; \
	    *) seeds=$(FUZZ_BUILD)/seeds ;; \
	  esac; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name $(FUZZ_BUILD)/crashes; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/targets/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
	    -artifact_prefix=$(FUZZ_BUILD)/crashes/$$name- $(FUZZ_BUILD)/corpus/$$name $$seeds || exit 1; \
	done

clean:
	@rm -rf $(BUILD) build-clang
