# The two set-up commands. Each installs what is missing, configures, builds, then starts the
# application or runs every test:
#   make run    only what the program needs: its packages (`scripts/install-deps --run`) and
#               the `pictavo` target with the libraries it links
#   make test   everything: every package, every target, every test
#   make bench  the benchmarks: their peers (`scripts/install-deps --bench`), every benchmark
#               program built in the same build folder, then each run once briefly
#               (`bench/run-all --brief`), so that one that stops building or starting is noticed
#   make deb    a Debian package, ./pictavo_VERSION_ARCH.deb: the packaging tools
#               (`scripts/install-deps --deb`), the program built as for `make run`, then
#               packed by dpkg-buildpackage from debian/ (scripts/make-deb)
# A second run with nothing changed goes straight to the program or the tests: the package
# check is skipped while its stamp in the build folder is newer than scripts/install-deps, and
# the configure step while the build folder is configured.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
# The compiler cache's settings (shared across clones, precompiled headers accepted) come with
# the build folder: CMakeLists.txt sets them on every compile.

CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

.PHONY: run test bench deb deps build clean

# Without the test packages the tests cannot be configured: a first `make run` leaves them out,
# and `make test` turns them on in the same folder (what is built already stays built).
run:
	@scripts/install-deps --run --stamp $(BUILD_DIR)
	@[ -f $(BUILD_DIR)/build.ninja ] || $(CONFIGURE) -DPICTAVO_TESTS=OFF
	@cmake --build $(BUILD_DIR) --target pictavo
	@scripts/run $(BUILD_DIR)

test: build
	@scripts/test $(BUILD_DIR)

build:
	@scripts/install-deps --test --stamp $(BUILD_DIR)
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  $(CONFIGURE) -DPICTAVO_TESTS=ON; \
	elif ! grep -qx 'PICTAVO_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt; then \
	  cmake $(BUILD_DIR) -DPICTAVO_TESTS=ON; \
	fi
	@cmake --build $(BUILD_DIR)

# The benchmarks build beside whatever the folder holds (tests included or not): only the
# benchmark targets and the libraries under them are built here.
bench:
	@scripts/install-deps --bench --stamp $(BUILD_DIR)
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  $(CONFIGURE) -DPICTAVO_TESTS=OFF -DPICTAVO_BENCH=ON; \
	elif ! grep -qx 'PICTAVO_BENCH:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt; then \
	  cmake $(BUILD_DIR) -DPICTAVO_BENCH=ON; \
	fi
	@cmake --build $(BUILD_DIR) --target bench/all
	@bench/run-all --brief $(BUILD_DIR)

deb:
	@scripts/install-deps --deb --stamp $(BUILD_DIR)
	@[ -f $(BUILD_DIR)/build.ninja ] || $(CONFIGURE) -DPICTAVO_TESTS=OFF
	@scripts/make-deb $(BUILD_DIR)

# Checks every package again, stamp or not.
deps:
	scripts/install-deps --test

clean:
	rm -rf $(BUILD_DIR)
