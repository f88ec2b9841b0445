# Movara: the whole set-up is `make run` or `make test`.
BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake
export QTWEBENGINE_DISABLE_SANDBOX ?= 1

.PHONY: all deps configure build run test test-sanitize package check-package fuzz fuzz-run bench clean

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

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# in a folder of its own.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps
	$(CMAKE) -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMOVARA_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG"
	$(CMAKE) --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The Debian package (movara_VERSION_ARCH.deb in $(PACKAGE_BUILD)/), built in
# a folder of its own: no tests, and the program's own updater left off, as
# the package manager updates it. `make check-package` then runs lintian, the
# desktop and AppStream validators and the unpacked programs.
PACKAGE_BUILD ?= build-package
package: deps
	$(CMAKE) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DMOVARA_TESTS=OFF -DMOVARA_SELF_UPDATE=OFF
	$(CMAKE) --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

check-package: package
	scripts/check-package $(PACKAGE_BUILD)/movara_*.deb

# libFuzzer targets for every reader of outside bytes (clang, build-fuzz/);
# `make fuzz-run` runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 600
fuzz:
	@scripts/install-deps --fuzz
	scripts/fuzz build
	scripts/fuzz seeds

fuzz-run: fuzz
	scripts/fuzz run $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: configure
	$(CMAKE) -S . -B $(BUILD) -DMOVARA_BENCH=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bin/bench_*; do if [ -x "$$b" ]; then MOVARA_SOURCE_DIR=$(CURDIR) MOVARA_BINARY_DIR=$(CURDIR)/$(BUILD) "$$b" || exit 1; fi; done
	xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/startup/compare.py $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(PACKAGE_BUILD) build-fuzz
