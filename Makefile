# Movara: the whole set-up is `make run` or `make test`.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake
export QTWEBENGINE_DISABLE_SANDBOX ?= 1

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# Starts the program on the sample database built into $(BUILD)/data.
run: build
	MOVARA_HOME=$(CURDIR)/$(BUILD)/data $(BUILD)/bin/kvomvwin

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: configure
	$(CMAKE) -S . -B $(BUILD) -DMOVARA_BENCH=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bin/bench_*; do if [ -x "$$b" ]; then MOVARA_SOURCE_DIR=$(CURDIR) MOVARA_BINARY_DIR=$(CURDIR)/$(BUILD) "$$b" || exit 1; fi; done

clean:
	rm -rf $(BUILD)
