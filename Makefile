# Quillbase: the two commands a newcomer needs are `make run` and `make test`.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# ccache, when the machine has it, makes a rebuild in another clone of the tree cheap; paths are
# taken relative to the tree so that clones share the cache.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: deps configure build test sanitize bench run clean format check-format disk package

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(LAUNCHER)

# Everything: the programs, every test program, the fuzz targets and the benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS) --target all benchmarks

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in its own
# build folder (optimised with debug information: a plain debug build runs the suite far slower).
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQB_SANITIZE=ON $(LAUNCHER)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bash bench/run $(BUILD)

# Only what it runs: qbs and the qbsutil that builds its sample Databases.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target qbs qbsutil
	bash scripts/run-qbs $(BUILD)

# The product folder (build/disk) that setup installs from: programs, help book, samples, read-me.
disk: configure
	cmake --build $(BUILD) -j $(JOBS) --target disk

# The Debian package (CPack) in $(BUILD), then a check of what it installs and depends on.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target qbs qbsutil setup samples helpbook
	cd $(BUILD) && cpack -G DEB
	bash scripts/check-package $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

format:
	bash scripts/check-format --fix

check-format:
	bash scripts/check-format
