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

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# The demo installation is created at the first run (house, rooms, reservations, the users
# SUPERVISOR and DEMO with the password DEMO_PASSWORD) and kept afterwards.
DEMO_PASSWORD ?= hostel
DEMO_ARGS = --demo --supervisor-password=$(DEMO_PASSWORD)

run: build
	@mkdir -p $(DEMO)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  cd $(DEMO) && $(CURDIR)/$(BUILD)/src/app/hqdesk $(DEMO_ARGS) --prepare && \
	  echo "make run: the demo installation is ready in $(DEMO)/, but there is no display (DISPLAY is not set);" && \
	  echo "          run make run inside a desktop session to sign on"; exit 1; fi
	@cd $(DEMO) && exec $(CURDIR)/$(BUILD)/src/app/hqdesk $(DEMO_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && { echo "== $$(basename $$b)"; "$$b"; }; done

clean:
	@rm -rf $(BUILD)
