# Two commands for a fresh Debian 12 machine, run as root: `make run` and `make test`.
BUILD ?= build
SUDO := $(if $(filter 0,$(shell id -u)),,sudo)
DEPS := build-essential cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev \
        clang libclang-rt-14-dev binutils lld libbenchmark-dev libshp-dev \
        python3 python3-dbf python3-dbfread python3-vobject strace \
        libphonenumber-dev libprotobuf-dev \
        libx11-dev libxfixes-dev xvfb xauth openbox xdotool x11-utils imagemagick fonts-liberation2 \
        strace libicu-dev qt6-translations-l10n at-spi2-core python3-pyatspi dbus-x11

.PHONY: all deps configure build run warnings test check fuzz clean

all: build

deps:
	$(SUDO) apt-get update
	DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $(DEPS)

# One build serves `make run` and `make test`, so neither rebuilds what the other built. It has
# no -Werror (a user's build never fails on a new compiler's warning); instead each compile's
# warnings are kept beside its object, and `make test` fails while any are kept, as CI does.
configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKARO_WERROR=OFF \
	    -DVELKARO_WARNING_LEDGER=ON

build: configure
	cmake --build $(BUILD)

run: deps build
	tools/run.sh $(BUILD)/bin

warnings: build
	@if [ -n "$$(find $(BUILD) -name '*.warnings' -print -quit)" ]; then \
	    find $(BUILD) -name '*.warnings' -exec cat {} +; \
	    echo "make: warnings are errors in the tests; fix the warnings above" >&2; exit 1; fi

test: deps check

# The developer's loop: the same build and warnings check as `make test`, without apt. Most tests
# wait on the adapter's 2400 baud or a quiet line, so far more run side by side than there are
# cores; tests that must not overlap say so in CTest (RESOURCE_LOCK).
TEST_JOBS ?= 8
check: warnings
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j$(TEST_JOBS)

# libFuzzer builds with clang, address and undefined sanitizers: `make fuzz` then run a target.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DVELKARO_FUZZ=ON -DVELKARO_BENCH=OFF -DVELKARO_WERROR=ON
	cmake --build $(BUILD)-fuzz

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz
