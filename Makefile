# The two set-up commands: `make run` and `make test`. Each installs what is missing,
# configures, builds, and then starts the application or runs every test.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps configure build clean

run: build
	scripts/run $(BUILD_DIR)

test: build
	scripts/test $(BUILD_DIR)

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
